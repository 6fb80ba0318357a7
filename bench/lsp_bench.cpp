// tovrik-lsp's references request against the index's own query, in one run: what the
// protocol adds (finding the name, columns in UTF-16, JSON) to the answer. Usage:
// tovrik_lsp_bench FOLDER [NAME] (a folder from bench/gen_index_project.py; NAME, default
// Helper2, a procedure there). Run by hand.

#include "lsp/server.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double millis(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    using nlohmann::json;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [NAME]\n", argv[0]);
        return 2;
    }
    const std::string root = tovrik::lsp::normalPath(argv[1]);
    const std::string name = argc == 3 ? argv[2] : "Helper2";
    json last;
    tovrik::lsp::Server server([&](const std::string &body) { last = json::parse(body); });
    int id = 0;
    const auto ask = [&](const std::string &method, json params) {
        server.handle(
            json{{"jsonrpc", "2.0"}, {"id", ++id}, {"method", method}, {"params", params}}.dump());
        return last;
    };

    auto start = std::chrono::steady_clock::now();
    ask("initialize", {{"rootUri", tovrik::lsp::uriOfPath(root)}});
    const double indexing = millis(start);

    // Where the name is defined, as a client would find it.
    const json symbols = ask("workspace/symbol", {{"query", name}})["result"];
    const auto it = std::find_if(symbols.begin(), symbols.end(),
                                 [&](const json &s) { return s["name"] == name; });
    if (it == symbols.end()) {
        std::fprintf(stderr, "%s: not defined in %s\n", name.c_str(), root.c_str());
        return 1;
    }
    const json params = {{"textDocument", {{"uri", (*it)["location"]["uri"]}}},
                         {"position", (*it)["location"]["range"]["start"]},
                         {"context", {{"includeDeclaration", true}}}};

    start = std::chrono::steady_clock::now();
    const std::size_t hits = ask("textDocument/references", params)["result"].size();
    const double first = millis(start);
    std::vector<double> request;
    for (int i = 0; i < 50; ++i) {
        start = std::chrono::steady_clock::now();
        ask("textDocument/references", params);
        request.push_back(millis(start));
    }
    // The peer: the index's query for the same definition, nothing around it.
    tovrik::ProjectIndex index;
    index.addFolder(root);
    index.build();
    const auto answer = index.definitions(name);
    if (answer.definitions.empty())
        return 1;
    std::vector<double> query;
    for (int i = 0; i < 50; ++i) {
        start = std::chrono::steady_clock::now();
        const auto refs = index.references(answer.definitions.front());
        query.push_back(millis(start));
        if (refs.empty())
            std::fprintf(stderr, "no references\n");
    }
    std::printf("indexing (initialize) %8.1f ms\n", indexing);
    std::printf("references of %s: %zu locations\n", name.c_str(), hits);
    std::printf("  first request       %8.3f ms (member texts read)\n", first);
    std::printf("  request, median     %8.3f ms, slowest %.3f ms\n", median(request),
                *std::max_element(request.begin(), request.end()));
    std::printf("  index query, median %8.3f ms\n", median(query));
    std::printf("ratio request/query %.1f\n", median(request) / std::max(median(query), 1e-6));
    return 0;
}
