// The regular-expression engine of find, PCRE2 as core/find uses it (the lines in their own
// bytes, decoded where they need it), against std::regex over the same lines already
// decoded to UTF-8, in the same run: milliseconds, the ratio and the hits each counts.
// Usage: tovrik_regex_bench TARGET (bench/gen_index_project.py DIR 500 500000 makes one).
// Run by hand.

#include "core/find/textmatch.h"
#include "core/index/projectindex.h"
#include "core/reporter.h"
#include "core/text/encoding.h"
#include "core/text/fileencoding.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

class QuietReporter : public tovrik::Reporter
{
public:
    void showMessage(const tovrik::Message &m) override
    {
        std::fprintf(stderr, "%s\n", m.text.c_str());
    }
    void setBusy(bool) override {}
};

struct Source
{
    tovrik::Encoding encoding;
    std::vector<std::string> raw;  ///< the lines as the file holds them
    std::vector<std::string> utf8; ///< the same, decoded
};

double millis(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

/// The best of three runs of work, in milliseconds; count is what the last one found.
template <typename Work> double best(Work &&work, std::size_t &count)
{
    double out = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        count = work();
        out = std::min(out, millis(start));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TARGET\n", argv[0]);
        return 2;
    }
    QuietReporter reporter;
    tovrik::ProjectIndex index;
    if (!index.addTarget(argv[1], reporter))
        return 1;
    std::vector<Source> sources;
    std::size_t lineCount = 0;
    for (const tovrik::MemberIndex &m : index.members()) {
        const tovrik::FileBytes bytes = tovrik::readWholeFile(m.path);
        if (!bytes.ok())
            continue;
        Source s{
            tovrik::resolveEncoding({}, bytes.bytes.substr(0, tovrik::kDetectionPrefix)), {}, {}};
        for (const tovrik::Line &line : tovrik::splitLines(bytes.bytes)) {
            s.raw.emplace_back(line.text);
            s.utf8.push_back(tovrik::decodeToUtf8(s.encoding, line.text));
        }
        lineCount += s.raw.size();
        sources.push_back(std::move(s));
    }
    std::printf("%zu members, %zu lines\n", sources.size(), lineCount);

    struct Case
    {
        const char *pattern;
        bool matchCase;
    };
    const Case cases[] = {
        {"Calc7_\\d+\\b", true},
        {"\\bgcount1[0-9]\\b", false},
        {"Helper\\d+\\(i, b\\)", true},
        {"^ *For i = 1 To a$", true},
        {"\"[^\"]*\"", true},
        {"[ぁ-ん]+", true}, // std::regex reads bytes: a range of Japanese characters is beyond it
    };
    for (const Case &c : cases) {
        tovrik::SearchQuery query;
        query.text = c.pattern;
        query.regex = true;
        query.matchCase = c.matchCase;
        const tovrik::TextPattern pattern(query);
        std::size_t pcreHits = 0;
        const double pcre = best(
            [&] {
                tovrik::TextMatcher matcher(pattern);
                std::vector<tovrik::LineHit> found;
                for (const Source &s : sources) {
                    matcher.setEncoding(s.encoding);
                    for (const std::string &line : s.raw)
                        matcher.find(line, {}, found);
                }
                return found.size();
            },
            pcreHits);

        std::size_t stdHits = 0;
        double standard = -1;
        try {
            auto flags = std::regex::ECMAScript | std::regex::optimize;
            if (!c.matchCase)
                flags |= std::regex::icase;
            const std::regex re(c.pattern, flags);
            standard = best(
                [&] {
                    std::size_t n = 0;
                    for (const Source &s : sources) {
                        for (const std::string &line : s.utf8) {
                            for (auto it = std::sregex_iterator(line.begin(), line.end(), re);
                                 it != std::sregex_iterator(); ++it)
                                n += it->length(0) > 0;
                        }
                    }
                    return n;
                },
                stdHits);
        } catch (const std::regex_error &e) {
            std::printf("%-24s pcre2 %8.1f ms (%zu hits); std::regex cannot: %s\n", c.pattern, pcre,
                        pcreHits, e.what());
            continue;
        }
        std::printf("%-24s pcre2 %8.1f ms (%zu hits), std::regex %8.1f ms (%zu hits): "
                    "ratio pcre2/std %.3f\n",
                    c.pattern, pcre, pcreHits, standard, stdHits, pcre / standard);
    }
    return 0;
}
