/*
 * Answers JSON-RPC messages about VB sources from the project index. serve reads bytes, cuts them
 * into messages and gives each to handle, which checks the envelope and passes it to request or
 * notification; replies leave through m_send. initialize must come first, since it opens the
 * workspace; after shutdown requests are refused, and exit ends the loop. Notifications change the
 * workspace's texts, and a request refreshes it before its handler reads the index. The index
 * counts lines from 1 and columns in bytes of the member's encoding, the protocol lines from 0 and
 * columns in UTF-16 units, so places are converted on the way in and out.
 */
#include "lsp/server.h"

#include "lsp/jsonrpc.h"
#include "lsp/textpos.h"

#include "core/reporter.h"
#include "core/vb/tokenizer.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <map>
#include <optional>

namespace tovrik::lsp {

using nlohmann::json;

namespace {

/// A request's parameters are not what the method takes.
struct BadParams
{
    // Reaches the client as the text of an InvalidParams error; for a notification it is dropped.
    std::string message;
};

// The value of a hex digit in either case, 'b' giving 98 - 97 + 10 = 11. Anything else gives -1,
// by which pathOfUri knows a % that starts no escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The legend that initialize sends. A semantic token carries only an index into this list, so its
// order and that of TokenType must stay the same: TFunction is 5, and "function" stands at index
// 5.
const char *const kTokenTypes[] = {"keyword",  "comment",    "string",   "number",    "macro",
                                   "function", "property",   "variable", "parameter", "struct",
                                   "enum",     "enumMember", "event",    "class"};
enum TokenType : int {
    TKeyword,
    TComment,
    TString,
    TNumber,
    TMacro,
    TFunction,
    TProperty,
    TVariable,
    TParameter,
    TStruct,
    TEnum,
    TEnumMember,
    TEvent,
    TClass
};

/// How the protocol names each kind of definition: its SymbolKind and its token type.
struct KindNames
{
    int symbol;
    int token;
};
// In the order of DefKind.
constexpr KindNames kKindNames[] = {
    {5, TClass},       // Member (a module is 2, see symbolKind)
    {12, TFunction},   // Sub
    {12, TFunction},   // Function
    {7, TProperty},    // PropertyGet
    {7, TProperty},    // PropertyLet
    {7, TProperty},    // PropertySet
    {13, TVariable},   // Variable
    {14, TVariable},   // Constant
    {23, TStruct},     // Type
    {8, TProperty},    // TypeMember
    {10, TEnum},       // Enum
    {22, TEnumMember}, // EnumMember
    {12, TFunction},   // Declare
    {24, TEvent},      // Event
    {8, TVariable},    // Control
    {13, TParameter},  // Parameter
    {13, TVariable},   // Local
};
// Stops the build when a DefKind is added before Local or taken out without its row here. It
// cannot notice two rows in the wrong order.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(DefKind::Local) + 1);

// A module's own definition is the one case the table cannot answer, because it depends on the
// kind of file and not on DefKind alone.
int symbolKind(const Definition &d, FileKind member)
{
    if (d.kind == DefKind::Member && member == FileKind::Module)
        return 2;
    return kKindNames[static_cast<std::size_t>(d.kind)].symbol;
}

int tokenTypeOf(DefKind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)].token;
}

/// The preprocessor word of a directive: "IF", "ELSEIF", "ELSE", "ENDIF", "CONST".
std::string directiveWord(std::string_view text)
{
    std::string word;
    // Starts past the # and skips blanks after END, so "#End If" and "#EndIf" both give ENDIF,
    // while "#If x" stops at the blank with IF.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            if (word == "END")
                continue;
            break;
        }
        word += asciiUpper(c);
    }
    return word;
}

bool isCommentLine(std::string_view line)
{
    const std::string_view t = LTrim(line, " \t");
    // A blank line is no comment, so in hover it ends the block of comments above a declaration.
    if (t.empty())
        return false;
    if (t[0] == '\'')
        return true;
    // Rem must be a whole word: "Rem text" is a comment, "Remove x" is not.
    return t.size() >= 3 && equalsNoCase(t.substr(0, 3), "Rem") &&
           (t.size() == 3 || t[3] == ' ' || t[3] == '\t');
}

} // namespace

// Turns what the core wants to tell the user into a log notification for the client, which carries
// no id and gets no answer. Type 2 is the protocol's Warning. It keeps a reference to the server
// that owns it, so it must not outlive that server.
class Server::LogReporter : public Reporter
{
public:
    explicit LogReporter(Server &server) : m_server(server) {}
    void showMessage(const Message &message) override
    {
        json note = {{"jsonrpc", "2.0"},
                     {"method", "window/logMessage"},
                     {"params", {{"type", 2}, {"message", message.text}}}};
        // The replace handler writes U+FFFD for bytes that are not UTF-8; by default dump would
        // throw on them. reply and fail do the same.
        m_server.m_send(note.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    void setBusy(bool) override {}

private:
    Server &m_server;
};

std::string pathOfUri(std::string_view uri)
{
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme)
        throw BadParams{"file:// の URI ではありません: " + std::string(uri)};
    uri.remove_prefix(scheme.size());
    // file://host/path: the host is ours whatever it says.
    if (!uri.empty() && uri[0] != '/')
        uri.remove_prefix(std::min(uri.size(), uri.find('/')));
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // A % without two hex digits behind it stays in the path as it is.
        if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 &&
            hexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// Escapes each byte but ASCII letters, digits and / - . _ ~, so pathOfUri gives an absolute path
// back byte for byte. A blank, 0x20, becomes %20: 0x20 >> 4 is 2 and 0x20 & 15 is 0.
std::string uriOfPath(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // Unsigned, because where char is signed a byte past 0x7F would be negative and index hex
        // before its start.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            std::string_view("/-._~").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[b >> 4];
            uri += hex[b & 15];
        }
    }
    return uri;
}

// send receives bare JSON and has to add the framing itself, as serve does. The reporter only
// stores its reference to the server here and uses it when a message is shown.
Server::Server(std::function<void(const std::string &)> send)
    : m_send(std::move(send)), m_reporter(std::make_unique<LogReporter>(*this))
{
}

Server::~Server() = default;

void Server::reply(const json &id, json result)
{
    const json message = {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
    m_send(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

// id is null where the request's own could not be read or was of a wrong type; the client then
// cannot match the error to a request.
void Server::fail(const json &id, int code, const std::string &text)
{
    const json message = {
        {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}};
    m_send(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The reader has already dropped the header, so reading goes on after this error. No id was read,
// hence the null.
void Server::handleUnframed()
{
    fail(nullptr, error::ParseError, "Content-Length のないヘッダーです");
}

void Server::handle(std::string_view body)
{
    // With exceptions turned off, text that is not JSON comes back as a discarded value.
    const json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        fail(nullptr, error::ParseError, "JSON として読めません");
        return;
    }
    if (!message.is_object()) {
        fail(nullptr, error::InvalidRequest, "要求はオブジェクトでなければなりません");
        return;
    }
    // Whether id is present matters apart from its value: without one the message is a
    // notification, while an id of null is refused below.
    const auto idIt = message.find("id");
    const bool hasId = idIt != message.end();
    const json id = hasId ? *idIt : json();
    const auto methodIt = message.find("method");
    if (methodIt == message.end()) {
        // An answer to a request of ours: we send none, so there is nothing to do.
        if (hasId && (message.contains("result") || message.contains("error")))
            return;
        fail(id, error::InvalidRequest, "method がありません");
        return;
    }
    if (!methodIt->is_string() || (hasId && !id.is_number_integer() && !id.is_string()) ||
        message.value("jsonrpc", json()) != "2.0") {
        // An id of a wrong type is not sent back; the error carries null in its place.
        fail(hasId && (id.is_number_integer() || id.is_string()) ? id : json(),
             error::InvalidRequest, "JSON-RPC 2.0 の要求ではありません");
        return;
    }
    const std::string method = methodIt->get<std::string>();
    const json params = message.value("params", json::object());
    if (hasId)
        request(id, method, params);
    else
        notification(method, params);
}

// Answers one request, with a result or with an error. The checks go by the server's state: after
// shutdown nothing is served, before initialize only initialize is, and a second initialize is
// refused. What a handler throws becomes an error reply here, so handlers need not catch their own
// bad parameters.
void Server::request(const json &id, const std::string &method, const json &params)
{
    using Handler = json (Server::*)(const json &);
    // The methods that only ask the index and share the same steps before and after; initialize
    // and shutdown change the server's state and are treated apart below. A new method needs its
    // entry here and its capability in initialize.
    static const std::map<std::string, Handler, std::less<>> handlers = {
        {"textDocument/documentSymbol", &Server::documentSymbol},
        {"workspace/symbol", &Server::workspaceSymbol},
        {"textDocument/definition", &Server::definition},
        {"textDocument/references", &Server::references},
        {"textDocument/hover", &Server::hover},
        {"textDocument/foldingRange", &Server::foldingRange},
        {"textDocument/prepareCallHierarchy", &Server::prepareCallHierarchy},
        {"callHierarchy/incomingCalls", &Server::incomingCalls},
        {"callHierarchy/outgoingCalls", &Server::outgoingCalls},
        {"textDocument/semanticTokens/full", &Server::semanticTokens},
    };
    if (m_shutdown) {
        fail(id, error::InvalidRequest, "shutdown の後です");
        return;
    }
    try {
        if (method == "initialize") {
            if (m_initialized) {
                fail(id, error::InvalidRequest, "initialize は一度だけです");
                return;
            }
            reply(id, initialize(params));
            // Set only after initialize has returned: if it throws, the client gets an error and
            // can send initialize again.
            m_initialized = true;
            return;
        }
        if (!m_initialized) {
            fail(id, error::ServerNotInitialized, "initialize の前です");
            return;
        }
        if (method == "shutdown") {
            m_shutdown = true;
            reply(id, nullptr);
            return;
        }
        const auto it = handlers.find(method);
        if (it == handlers.end()) {
            fail(id, error::MethodNotFound, "知らないメソッドです: " + method);
            return;
        }
        // Has to come before the handler. The handlers do not call it themselves, since they keep
        // references and ids into the index while they work.
        m_workspace.refresh();
        reply(id, (this->*(it->second))(params));
    } catch (const BadParams &e) {
        fail(id, error::InvalidParams, e.message);
    } catch (const json::exception &e) {
        // json::exception derives from std::exception, so it must be caught ahead of it. It comes
        // from a field that is missing or has another type, hence InvalidParams and not
        // InternalError.
        fail(id, error::InvalidParams, std::string("パラメーターが違います: ") + e.what());
    } catch (const std::exception &e) {
        fail(id, error::InternalError, e.what());
    }
}

void Server::notification(const std::string &method, const json &params)
{
    // Stands ahead of the state check, so exit works before initialize and after shutdown too.
    if (method == "exit") {
        m_exited = true;
        return;
    }
    if (!m_initialized || m_shutdown)
        return;
    // A notification gets no answer, not even an error: a bad one is dropped.
    try {
        if (method == "textDocument/didOpen") {
            const json &doc = params.at("textDocument");
            m_workspace.setText(pathOfUri(doc.at("uri").get<std::string>()),
                                doc.at("text").get<std::string>());
        } else if (method == "textDocument/didChange") {
            // initialize asks for whole texts (change 1), so each entry replaces the one before
            // and only the last needs to be set.
            const json &changes = params.at("contentChanges");
            if (!changes.empty())
                m_workspace.setText(
                    pathOfUri(params.at("textDocument").at("uri").get<std::string>()),
                    changes.back().at("text").get<std::string>());
        } else if (method == "textDocument/didClose") {
            m_workspace.closeText(
                pathOfUri(params.at("textDocument").at("uri").get<std::string>()));
        } else if (method == "workspace/didChangeWatchedFiles") {
            for (const json &change : params.at("changes")) {
                const int type = change.at("type").get<int>();
                // Type 2 is a changed file; created (1) and deleted (3) pass true. A bad entry
                // throws and ends the loop, while the entries before it have taken effect.
                m_workspace.fileChanged(pathOfUri(change.at("uri").get<std::string>()), type != 2);
            }
        }
    } catch (const BadParams &) {
    } catch (const json::exception &) {
    }
}

// Opens the workspace and tells the client what the server can do. The root is the first workspace
// folder, else rootUri, else rootPath, which is a plain path and not a URI. A null URI counts as
// not given, and with no root at all open gets an empty string.
json Server::initialize(const json &params)
{
    std::string root;
    const auto uriOf = [&](const json &v) {
        return v.is_string() ? pathOfUri(v.get<std::string>()) : std::string();
    };
    if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
        !params["workspaceFolders"].empty())
        root = uriOf(params["workspaceFolders"][0].at("uri"));
    if (root.empty() && params.contains("rootUri"))
        root = uriOf(params["rootUri"]);
    if (root.empty() && params.contains("rootPath") && params["rootPath"].is_string())
        root = params["rootPath"].get<std::string>();
    m_workspace.open(root, *m_reporter);

    json legend = {{"tokenTypes", json::array()}, {"tokenModifiers", json::array()}};
    for (const char *t : kTokenTypes)
        legend["tokenTypes"].push_back(t);
    // Other code rests on two of these values: notification takes each change as a whole text, and
    // range and symbolAt convert columns to and from UTF-16 units.
    return {
        {"capabilities",
         {
             {"positionEncoding", "utf-16"},
             {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
             {"documentSymbolProvider", true},
             {"workspaceSymbolProvider", true},
             {"definitionProvider", true},
             {"referencesProvider", true},
             {"hoverProvider", true},
             {"foldingRangeProvider", true},
             {"callHierarchyProvider", true},
             {"semanticTokensProvider", {{"legend", legend}, {"full", true}}},
         }},
        {"serverInfo", {{"name", "tovrik-lsp"}, {"version", TOVRIK_VERSION}}},
    };
}

// Throws for a file the workspace does not know, so a handler that gets past this call has a
// member to work on.
std::uint32_t Server::memberOf(const json &textDocument)
{
    const std::string path = pathOfUri(textDocument.at("uri").get<std::string>());
    const auto member = m_workspace.memberOfPath(path);
    if (!member)
        throw BadParams{"ワークスペースにないファイルです: " + path};
    return *member;
}

std::optional<SymbolAt> Server::symbolAt(const json &textDocument, const json &position)
{
    const std::uint32_t member = memberOf(textDocument);
    const std::uint32_t line = position.at("line").get<std::uint32_t>() + 1;
    const auto character = position.at("character").get<std::uint32_t>();
    return m_workspace.symbolAt(member, line,
                                byteColumn(m_workspace.encodingOf(member),
                                           m_workspace.lineText(member, line), character));
}

std::optional<DefId> Server::itemDefinition(const json &item)
{
    // Found again by its place: an index rebuilt since the item was made has other ids.
    const auto s = symbolAt({{"uri", item.at("uri")}}, item.at("selectionRange").at("start"));
    // The text may have changed so that no symbol stands there any more; the callers then answer
    // with an empty list. Of several definitions the first is taken.
    if (!s || s->definitions.empty())
        return std::nullopt;
    return s->definitions.front();
}

// Takes a place of the index, in bytes, to a protocol range on one line. Both ends are measured
// from the start of the line, since each wide character before them shifts the count: after two
// two-byte characters, a name of two more has column 4 and length 4, and becomes characters 2 to
// 4.
json Server::range(std::uint32_t member, std::uint32_t line, std::uint32_t column,
                   std::uint32_t length)
{
    const std::string_view text = m_workspace.lineText(member, line);
    const Encoding encoding = m_workspace.encodingOf(member);
    const std::uint32_t l = line == 0 ? 0 : line - 1;
    return {{"start", {{"line", l}, {"character", utf16Column(encoding, text, column)}}},
            {"end", {{"line", l}, {"character", utf16Column(encoding, text, column + length)}}}};
}

// Points at the name alone, not the whole body. The size of d.name is its length in bytes, which
// is what range expects.
json Server::location(DefId id)
{
    const Definition &d = m_workspace.index().definition(id);
    const std::uint32_t m = m_workspace.index().memberOf(id);
    return {{"uri", uriOfPath(m_workspace.index().members()[m].path)},
            {"range", range(m, d.line, d.column, static_cast<std::uint32_t>(d.name.size()))}};
}

// Builds the outline of one file as a tree. Each definition but the parameters gets a node and,
// where it has one, a parent; then the last line of each parent is worked out, the ranges are
// widened, and only then are nodes moved into their parents. That order matters, because a moved
// node can no longer be reached by its index.
json Server::documentSymbol(const json &params)
{
    const std::uint32_t m = memberOf(params.at("textDocument"));
    const MemberIndex &member = m_workspace.index().members()[m];
    const Encoding encoding = member.encoding;
    const auto lineCount = static_cast<std::uint32_t>(m_workspace.text(m).lines.size());
    const auto fullLines = [&](std::uint32_t first, std::uint32_t last) {
        // An end line smaller than the first falls back to the first, so the range never runs
        // backwards.
        const std::uint32_t end = std::max(first, last);
        const std::string_view endText = m_workspace.lineText(m, end);
        return json{
            {"start", {{"line", first == 0 ? 0 : first - 1}, {"character", 0}}},
            {"end",
             {{"line", end == 0 ? 0 : end - 1},
              {"character",
               utf16Column(encoding, endText, static_cast<std::uint32_t>(endText.size()))}}}};
    };
    const auto symbol = [&](const Definition &d) {
        json s = {{"name", sourceToUtf8(encoding, d.name)},
                  {"kind", symbolKind(d, member.kind)},
                  {"range", fullLines(d.line, d.endLine)},
                  {"selectionRange",
                   range(m, d.line, d.column, static_cast<std::uint32_t>(d.name.size()))},
                  {"children", json::array()}};
        if (!d.typeName.empty())
            s["detail"] = sourceToUtf8(encoding, d.typeName);
        return s;
    };
    if (member.definitions.empty())
        return json::array();
    // definitions[0] stands for the member itself and becomes the root, which is why the loops
    // below start at 1 or stop there.
    json root = symbol(member.definitions[0]);
    root["range"] = fullLines(1, std::max<std::uint32_t>(1, lineCount));
    // The protocol wants selectionRange inside range; an empty one at the very start always is.
    root["selectionRange"] = range(m, 1, 0, 0);
    // Children sit under the procedure, enum or type they belong to; each parent grows to
    // hold them.
    std::vector<json> nodes(member.definitions.size());
    // For each node, the last line that it or its children reach, counted from 1.
    std::vector<std::uint32_t> lastLine(member.definitions.size(), 0);
    // kNoIndex means the node goes directly under the root.
    std::vector<std::uint32_t> parent(member.definitions.size(), kNoIndex);
    for (std::uint32_t d = 1; d < member.definitions.size(); ++d) {
        const Definition &def = member.definitions[d];
        // Its node stays null, which the loops below take as a sign to skip it.
        if (def.kind == DefKind::Parameter)
            continue;
        nodes[d] = symbol(def);
        lastLine[d] = std::max(def.line, def.endLine);
        if (def.kind == DefKind::Local)
            parent[d] = def.procedure;
        else if ((def.kind == DefKind::EnumMember || def.kind == DefKind::TypeMember) &&
                 def.container != kNoIndex)
            parent[d] = def.container;
    }
    for (std::uint32_t d = static_cast<std::uint32_t>(member.definitions.size()); d-- > 1;) {
        const std::uint32_t p = parent[d];
        if (nodes[d].is_null() || p == kNoIndex || p >= nodes.size() || nodes[p].is_null())
            continue;
        lastLine[p] = std::max(lastLine[p], lastLine[d]);
    }
    for (std::uint32_t d = 1; d < member.definitions.size(); ++d) {
        if (!nodes[d].is_null() && lastLine[d] > member.definitions[d].endLine)
            nodes[d]["range"] = fullLines(member.definitions[d].line, lastLine[d]);
    }
    // Backwards again: a node has received its own children before it moves, and putting each at
    // the front leaves siblings in the order of their index.
    for (std::uint32_t d = static_cast<std::uint32_t>(member.definitions.size()); d-- > 1;) {
        const std::uint32_t p = parent[d];
        if (nodes[d].is_null() || p == kNoIndex || p >= nodes.size() || nodes[p].is_null())
            continue;
        auto &children = nodes[p]["children"];
        children.insert(children.begin(), std::move(nodes[d]));
        // Marks the node as placed, so the last loop does not put it under the root as well.
        nodes[d] = nullptr;
    }
    for (std::uint32_t d = 1; d < member.definitions.size(); ++d) {
        if (!nodes[d].is_null())
            root["children"].push_back(std::move(nodes[d]));
    }
    return json::array({root});
}

// Finds the names in the whole project that contain the query. Parameters and locals are left out,
// and names are compared in the bytes of their member's encoding, so the query is converted once
// for each encoding met.
json Server::workspaceSymbol(const json &params)
{
    // An empty query matches each definition but parameters and locals, so this is what bounds the
    // answer.
    constexpr std::size_t kMost = 1000;
    const auto typed = params.at("query").get<std::string>();
    // The query in each member's own encoding, folded as its names are; nothing where the
    // page cannot hold it, since no name there can hold it either.
    std::array<std::optional<std::optional<std::string>>, 16> queries;
    // The outer optional says whether this encoding has been tried, the inner one whether it can
    // hold the query. A failure is thus remembered too, and not worked out again for the next
    // member.
    const auto queryIn = [&](Encoding encoding) -> const std::optional<std::string> & {
        auto &q = queries[static_cast<std::size_t>(encoding)];
        if (!q) {
            std::string bytes = utf8ToSource(encoding, typed);
            // Marks the encoding as tried. The inner value follows only if the bytes turn back
            // into exactly what was typed.
            q.emplace();
            if (sourceToUtf8(encoding, bytes) == typed)
                q->emplace(foldName(bytes, charStepOf(encoding)));
        }
        return *q;
    };
    const ProjectIndex &index = m_workspace.index();
    json out = json::array();
    for (std::uint32_t m = 0; m < index.members().size() && out.size() < kMost; ++m) {
        const MemberIndex &member = index.members()[m];
        const std::optional<std::string> &folded = queryIn(member.encoding);
        if (!folded)
            continue;
        const std::string &query = *folded;
        for (std::uint32_t d = 0; d < member.definitions.size() && out.size() < kMost; ++d) {
            const Definition &def = member.definitions[d];
            if (def.kind == DefKind::Parameter || def.kind == DefKind::Local)
                continue;
            // InStr gives 0 when the query is not in the name, so a match at any place counts:
            // "ad" finds Load.
            if (!query.empty() && InStr(member.encoding, foldName(def.name, charStepOf(member.encoding)), query) == 0)
                continue;
            json s = {{"name", sourceToUtf8(member.encoding, def.name)},
                      {"kind", symbolKind(def, member.kind)},
                      {"location", location(index.globalId(m, d))}};
            if (def.kind != DefKind::Member)
                s["containerName"] = sourceToUtf8(member.encoding, member.name);
            out.push_back(std::move(s));
        }
    }
    return out;
}

// One name can have several definitions, and each gets a location. With no symbol at the position
// the list is empty.
json Server::definition(const json &params)
{
    const auto s = symbolAt(params.at("textDocument"), params.at("position"));
    json out = json::array();
    if (s) {
        for (const DefId id : s->definitions)
            out.push_back(location(id));
    }
    return out;
}

json Server::references(const json &params)
{
    const auto s = symbolAt(params.at("textDocument"), params.at("position"));
    json out = json::array();
    if (!s)
        return out;
    // A missing context or flag counts as false, and the definitions themselves are then left out.
    const bool declaration =
        params.value("context", json::object()).value("includeDeclaration", false);
    const ProjectIndex &index = m_workspace.index();
    for (const DefId id : s->definitions) {
        if (declaration)
            out.push_back(location(id));
        // The hits are used for their places only; how far each one reaches comes from the
        // definition's name.
        const auto length = static_cast<std::uint32_t>(index.definition(id).name.size());
        for (const ReferenceHit &hit : index.references(id)) {
            out.push_back({{"uri", uriOfPath(index.members()[hit.member].path)},
                           {"range", range(hit.member, hit.line, hit.column, length)}});
        }
    }
    return out;
}

// Gives one Markdown section for each definition, parted by a rule: the declaration line as VB
// code, the comment above it, then the qualified name. Without a definition the result is null.
json Server::hover(const json &params)
{
    const auto s = symbolAt(params.at("textDocument"), params.at("position"));
    if (!s || s->definitions.empty())
        return nullptr;
    std::string text;
    for (const DefId id : s->definitions) {
        const Definition &d = m_workspace.index().definition(id);
        const std::uint32_t m = m_workspace.index().memberOf(id);
        // The comment lines just above the declaration: how VB code documents a procedure.
        std::uint32_t first = d.line;
        while (first > 1 && isCommentLine(m_workspace.lineText(m, first - 1)))
            --first;
        if (!text.empty())
            text += "\n---\n";
        const Encoding encoding = m_workspace.encodingOf(m);
        text += "```vb\n" + sourceToUtf8(encoding, Trim(m_workspace.lineText(m, d.line), " \t"))
                + "\n```\n";
        if (first < d.line)
            text += "\n";
        // The two blanks at the end are Markdown's line break; without them the comment lines
        // would run together.
        for (std::uint32_t l = first; l < d.line; ++l)
            text += sourceToUtf8(encoding, Trim(m_workspace.lineText(m, l), " \t")) + "  \n";
        text += "\n" + sourceToUtf8(encoding, m_workspace.index().qualifiedName(id));
    }
    // This is the range of the word the client asked about, not that of the definition.
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", range(memberOf(params.at("textDocument")), s->line, s->column, s->length)}};
}

// Offers a fold for each procedure of more than one line and for each part of a conditional block.
// The procedures come from the index, the conditional parts from reading the tokens again with a
// stack of open lines.
json Server::foldingRange(const json &params)
{
    const std::uint32_t m = memberOf(params.at("textDocument"));
    const MemberIndex &member = m_workspace.index().members()[m];
    json out = json::array();
    for (const ProcedureSpan &span : member.procedures) {
        if (span.lastLine > span.firstLine)
            out.push_back({{"startLine", span.firstLine - 1}, {"endLine", span.lastLine - 1}});
    }
    // #If ... #End If, nested; an #ElseIf or #Else ends one part and starts the next.
    std::vector<std::uint32_t> open;
    TokenReader reader(m_workspace.text(m).bytes, hasObjectDefinition(member.kind),
                       charStepOf(member.encoding));
    while (reader.next()) {
        const auto line = static_cast<std::uint32_t>(reader.lineNumber());
        for (const Token &t : reader.tokens()) {
            if (t.kind != TokenKind::Preprocessor)
                continue;
            const std::string word = directiveWord(reader.text(t));
            const bool part = word == "ELSEIF" || word == "ELSE";
            // A directive closes the innermost open part; with nothing open, a stray #End If has
            // no effect.
            if ((word == "ENDIF" || part) && !open.empty()) {
                if (line - 1 > open.back())
                    out.push_back({{"startLine", open.back() - 1}, {"endLine", line - 2}});
                open.pop_back();
            }
            if (word == "IF" || part)
                open.push_back(line);
            // Only the first preprocessor token of a line is taken as its directive.
            break;
        }
    }
    return out;
}

// Describes a procedure for the call hierarchy. The client sends the item back later, and
// itemDefinition finds the procedure by uri and the start of selectionRange, so that start has to
// stay on the name.
json Server::callItem(DefId id)
{
    const ProjectIndex &index = m_workspace.index();
    const Definition &d = index.definition(id);
    const std::uint32_t m = index.memberOf(id);
    const std::string_view endText = m_workspace.lineText(m, d.endLine);
    const Encoding encoding = index.members()[m].encoding;
    const json selection = range(m, d.line, d.column, static_cast<std::uint32_t>(d.name.size()));
    return {{"name", sourceToUtf8(encoding, d.name)},
            {"kind", symbolKind(d, index.members()[m].kind)},
            {"detail", sourceToUtf8(encoding, index.members()[m].name)},
            {"uri", uriOfPath(index.members()[m].path)},
            {"range",
             {{"start", {{"line", d.line - 1}, {"character", 0}}},
              {"end",
               {{"line", std::max(d.line, d.endLine) - 1},
                {"character",
                 utf16Column(encoding, endText, static_cast<std::uint32_t>(endText.size()))}}}}},
            {"selectionRange", selection}};
}

json Server::prepareCallHierarchy(const json &params)
{
    const auto s = symbolAt(params.at("textDocument"), params.at("position"));
    json out = json::array();
    if (!s)
        return out;
    for (const DefId id : s->definitions) {
        // A variable or a type under the cursor gives no item, and if nothing is left the answer
        // is null.
        if (isProcedureKind(m_workspace.index().definition(id).kind))
            out.push_back(callItem(id));
    }
    return out.empty() ? json(nullptr) : out;
}

// Groups the references to a procedure by the procedure each one stands in, so a caller appears
// once with all its places.
json Server::incomingCalls(const json &params)
{
    const auto found = itemDefinition(params.at("item"));
    if (!found)
        return json::array();
    const DefId id = *found;
    const ProjectIndex &index = m_workspace.index();
    json out = json::array();
    const auto length = static_cast<std::uint32_t>(index.definition(id).name.size());
    // Keeps the callers in the order of their first hit; the map alone would sort them by id.
    std::vector<DefId> order;
    std::map<DefId, json> ranges;
    for (const ReferenceHit &hit : index.references(id)) {
        // A reference outside a procedure has no caller to show.
        if (hit.procedure == kNoIndex)
            continue;
        // added is true only for a caller's first hit, as try_emplace leaves a list that is
        // already there alone.
        auto [it, added] = ranges.try_emplace(hit.procedure, json::array());
        if (added)
            order.push_back(hit.procedure);
        it->second.push_back(range(hit.member, hit.line, hit.column, length));
    }
    for (const DefId caller : order)
        out.push_back({{"from", callItem(caller)}, {"fromRanges", ranges[caller]}});
    return out;
}

// Joins two sources: the member's references give the places, and the index's callees say which
// targets are called. The first loop therefore also gathers ranges for variables and other names,
// and the second takes only those of procedures.
json Server::outgoingCalls(const json &params)
{
    const auto found = itemDefinition(params.at("item"));
    if (!found)
        return json::array();
    const DefId id = *found;
    const ProjectIndex &index = m_workspace.index();
    json out = json::array();
    const std::uint32_t m = index.memberOf(id);
    const Definition &proc = index.definition(id);
    const MemberIndex &member = index.members()[m];
    std::map<DefId, json> ranges;
    for (const Reference &r : member.references) {
        // Keeps what lies on the procedure's own lines, the first and the last included.
        if (r.line < proc.line || r.line > proc.endLine)
            continue;
        for (const DefId target : m_workspace.targets(m, r)) {
            ranges.try_emplace(target, json::array())
                .first->second.push_back(range(
                    m, r.line, r.column, static_cast<std::uint32_t>(member.names[r.name].size())));
        }
    }
    for (const Callee &callee : index.callees(id)) {
        if (callee.definition == kNoIndex ||
            !isProcedureKind(index.definition(callee.definition).kind))
            continue;
        // A callee for which the first loop found no place is still listed, with an empty list of
        // ranges.
        out.push_back({{"to", callItem(callee.definition)},
                       {"fromRanges", ranges.count(callee.definition) ? ranges[callee.definition]
                                                                      : json::array()}});
    }
    return out;
}

// Colours a whole file. The tokenizer settles keywords, comments, strings, numbers and directives;
// for an identifier the index is asked what is defined or meant at that place. One that the index
// cannot explain is not sent.
json Server::semanticTokens(const json &params)
{
    const std::uint32_t m = memberOf(params.at("textDocument"));
    const ProjectIndex &index = m_workspace.index();
    const MemberIndex &member = index.members()[m];
    // What each name at line:column is, from its definition or what its reference means.
    std::unordered_map<std::uint64_t, int> names;
    const auto key = [](std::uint32_t line, std::uint32_t column) {
        return (static_cast<std::uint64_t>(line) << 32) | column;
    };
    // Definitions go in before references because emplace keeps the first entry: where both name
    // one place, the definition decides.
    for (const Definition &d : member.definitions) {
        if (d.kind != DefKind::Member)
            names.emplace(key(d.line, d.column), tokenTypeOf(d.kind));
    }
    for (const Reference &r : member.references) {
        const auto targets = m_workspace.targets(m, r);
        if (!targets.empty())
            names.emplace(key(r.line, r.column), tokenTypeOf(index.definition(targets[0]).kind));
    }
    std::vector<std::uint32_t> data;
    std::uint32_t lastLine = 0;
    std::uint32_t lastStart = 0;
    TokenReader reader(m_workspace.text(m).bytes, hasObjectDefinition(member.kind),
                       charStepOf(member.encoding));
    while (reader.next()) {
        const auto line = static_cast<std::uint32_t>(reader.lineNumber());
        const std::string_view text = reader.line().text;
        std::uint32_t byte = 0;
        std::uint32_t unit = 0; // the UTF-16 column of byte, carried along the line
        for (const Token &t : reader.tokens()) {
            int type = -1;
            switch (t.kind) {
            case TokenKind::Keyword:
                type = TKeyword;
                break;
            case TokenKind::Comment:
                type = TComment;
                break;
            case TokenKind::String:
                type = TString;
                break;
            case TokenKind::Number:
                type = TNumber;
                break;
            case TokenKind::Preprocessor:
            case TokenKind::Attribute:
                type = TMacro;
                break;
            case TokenKind::Identifier: {
                const auto it = names.find(key(line, t.begin));
                if (it != names.end())
                    type = it->second;
                break;
            }
            default:
                break;
            }
            if (type < 0)
                continue;
            // Converts only the bytes since the last token that had a type, so the line is not
            // counted from its start each time. Tokens skipped above left byte and unit alone and
            // are covered here. The tokens must come in order of begin, as the difference is
            // unsigned.
            unit += utf16Column(member.encoding, text.substr(byte), t.begin - byte);
            byte = t.begin;
            const std::uint32_t length =
                utf16Column(member.encoding, text.substr(t.begin), t.length);
            // lastLine and lastStart are left as they are, so the next difference still counts
            // from the last token really sent.
            if (length == 0)
                continue;
            const std::uint32_t deltaLine = line - 1 - lastLine;
            data.insert(data.end(), {deltaLine, deltaLine == 0 ? unit - lastStart : unit, length,
                                     static_cast<std::uint32_t>(type), 0});
            lastLine = line - 1;
            lastStart = unit;
        }
    }
    return {{"data", data}};
}

// Runs the server on two file descriptors until exit arrives or the input ends. Everything happens
// on this one thread: a message is answered in full before the next is taken.
int serve(int in, int out)
{
    const auto writeAll = [out](const std::string &body) {
        const std::string bytes = frame(body);
        // write may take only part of the bytes, so the loop goes on from done, and a call broken
        // off by a signal is tried again. On another failure the rest of the message is given up.
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    };
    Server server(writeAll);
    MessageReader reader;
    char buffer[65536];
    while (!server.exited()) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the input, a negative value a read error; both end the server without an
        // exit message.
        if (n <= 0)
            break;
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        // One read can bring several messages, so the reader is emptied before the next read.
        // Asking exited each time leaves whatever follows an exit unhandled.
        while (!server.exited()) {
            auto message = reader.next();
            if (!message)
                break;
            if (message->framed)
                server.handle(message->body);
            else
                server.handleUnframed();
        }
    }
    return server.exitCode();
}

} // namespace tovrik::lsp
