#pragma once
// The language server: requests in, answers out, one message at a time. It never writes to a
// file; what it reads comes from the workspace.

#include "lsp/workspace.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tovrik::lsp {

class Server
{
public:
    /// send takes each outgoing message's body (JSON), without its header.
    explicit Server(std::function<void(const std::string &)> send);
    ~Server();

    /// One message's body, as the framing delivered it.
    void handle(std::string_view body);
    /// A header without a usable Content-Length: the body is lost.
    void handleUnframed();

    bool exited() const { return m_exited; }
    /// The process's status: 0 after shutdown, 1 when exit came without it.
    int exitCode() const { return m_shutdown ? 0 : 1; }

private:
    void request(const nlohmann::json &id, const std::string &method, const nlohmann::json &params);
    void notification(const std::string &method, const nlohmann::json &params);
    void reply(const nlohmann::json &id, nlohmann::json result);
    void fail(const nlohmann::json &id, int code, const std::string &message);

    nlohmann::json initialize(const nlohmann::json &params);
    nlohmann::json documentSymbol(const nlohmann::json &params);
    nlohmann::json workspaceSymbol(const nlohmann::json &params);
    nlohmann::json definition(const nlohmann::json &params);
    nlohmann::json references(const nlohmann::json &params);
    nlohmann::json hover(const nlohmann::json &params);
    nlohmann::json foldingRange(const nlohmann::json &params);
    nlohmann::json prepareCallHierarchy(const nlohmann::json &params);
    nlohmann::json incomingCalls(const nlohmann::json &params);
    nlohmann::json outgoingCalls(const nlohmann::json &params);
    nlohmann::json semanticTokens(const nlohmann::json &params);

    std::optional<SymbolAt> symbolAt(const nlohmann::json &textDocument,
                                     const nlohmann::json &position);
    /// The procedure a call hierarchy item names.
    std::optional<DefId> itemDefinition(const nlohmann::json &item);
    std::uint32_t memberOf(const nlohmann::json &textDocument);
    nlohmann::json range(std::uint32_t member, std::uint32_t line, std::uint32_t column,
                         std::uint32_t length);
    nlohmann::json location(DefId id);
    nlohmann::json callItem(DefId id);

    std::function<void(const std::string &)> m_send;
    class LogReporter;
    std::unique_ptr<LogReporter> m_reporter;
    Workspace m_workspace;
    bool m_initialized = false;
    bool m_shutdown = false;
    bool m_exited = false;
};

/// file:// URIs and paths.
std::string pathOfUri(std::string_view uri);
std::string uriOfPath(std::string_view path);

/// Serves messages from the file descriptor in and answers to out until exit or the end of
/// the input; the process's exit status.
int serve(int in, int out);

} // namespace tovrik::lsp
