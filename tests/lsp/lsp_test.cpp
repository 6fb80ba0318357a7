/*
 * Tests a language server for Visual Basic sources at three levels: the column, framing and URI
 * helpers on their own, the server object in-process, and the built program as a child process.
 * In-process tests talk through Session, which hands JSON bodies straight to the server and
 * collects what it sends back, so no framing is involved there. The project fixtures copy or write
 * sources into a scratch directory and initialize the server on it before the test body runs.
 * Positions in requests and expectations are zero-based lines and UTF-16 columns, as the protocol
 * defines them, while the sources on disk may use other encodings. The program tests add the
 * framing and check the exit status.
 */
#include "lsp/jsonrpc.h"
#include "lsp/server.h"
#include "lsp/textpos.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <set>

// POSIX leaves it to the program to declare environ; runServer passes it on so that the child gets
// the test's own environment.
extern char **environ;

using nlohmann::json;
using namespace tovrik;
using namespace tovrik::lsp;

namespace {

// "表示する" in CP932: four characters of two bytes, one UTF-16 unit each.
const std::string kHyouji = "\x95\x5C\x8E\xA6\x82\xB7\x82\xE9";

// Columns

struct ColumnCase
{
    // One place in a line, given both as a byte offset and as a UTF-16 column. Both must name the
    // same character boundary, because the test converts in each direction.
    const char *name;
    std::string line;
    std::uint32_t byte;
    std::uint32_t utf16;
    Encoding encoding = Encoding::Cp932;
};
// GoogleTest prints a parameter through this operator. It has to live in the same namespace as the
// type, or lookup misses it and the raw bytes of the struct are printed instead.
std::ostream &operator<<(std::ostream &out, const ColumnCase &c)
{
    return out << c.name;
}

// The instantiation names its suite Lines/Columns, so the plain TEST(Columns, ...) further down
// forms a separate suite and does not mix fixture classes in one.
class Columns : public testing::TestWithParam<ColumnCase>
{
};

TEST_P(Columns, ConvertBothWays)
{
    const auto &c = GetParam();
    EXPECT_EQ(utf16Column(c.encoding, c.line, c.byte), c.utf16);
    EXPECT_EQ(byteColumn(c.encoding, c.line, c.utf16), c.byte);
}

// In after_japanese the "a" follows 4 spaces, 4 two-byte characters and a space: byte 4 + 8 + 1 =
// 13, but UTF-16 column 4 + 4 + 1 = 9. The half-width kana are single bytes in CP932, so there
// both numbers agree. Literals such as "\xF3" "digo" are split because a hex escape takes as many
// hex digits as follow, and "d" is one.
INSTANTIATE_TEST_SUITE_P(
    Lines, Columns,
    testing::Values(ColumnCase{"ascii", "    Shared", 4, 4},
                    ColumnCase{"after_japanese", "    " + kHyouji + " a, _", 13, 9},
                    ColumnCase{"inside_japanese", "    " + kHyouji, 6, 5},
                    ColumnCase{"half_width_kana", "\xB1\xB2 x", 3, 3},
                    ColumnCase{"line_end", "ab" + kHyouji, 10, 6},
                    // A lone lead byte at the end is one character the codec cannot read: one unit.
                    ColumnCase{"lone_lead_byte", "a\x82", 2, 2},
                    // In CP932 0xF3 would take the "d" with it and the column would be 6.
                    ColumnCase{"cp1252_accent", "'C\xF3" "digo x", 7, 7, Encoding::Cp1252},
                    ColumnCase{"cp1251_cyrillic", "\xC8\xEC\xFF = 1", 4, 4, Encoding::Cp1251},
                    ColumnCase{"utf8_japanese", "\xE8\xA1\xA8\xE7\xA4\xBA x", 7, 3,
                               Encoding::Utf8},
                    // Past the BMP: two units for one character.
                    ColumnCase{"utf8_surrogate_pair", "\xF0\x9D\x84\x9E x", 5, 3, Encoding::Utf8},
                    ColumnCase{"cp936_chinese", "\xD6\xD0\xCE\xC4 x", 5, 3, Encoding::Cp936}));

// The line is 2 ASCII bytes plus 8 bytes of Japanese, so an offset of 100 is cut to byte 10 one
// way and to column 2 + 4 = 6 the other.
TEST(Columns, PastTheEndStopsAtTheLineEnd)
{
    const std::string line = "x " + kHyouji;
    EXPECT_EQ(byteColumn(Encoding::Cp932, line, 100), line.size());
    EXPECT_EQ(utf16Column(Encoding::Cp932, line, 100), 6u);
    // A column inside a character lands on its start.
    EXPECT_EQ(byteColumn(Encoding::Cp932, "    " + kHyouji, 5), 6u);
    // Column 1 falls between the two surrogates of a four-byte character. The result is its first
    // byte, 0, so an offset cannot split the UTF-8 sequence.
    EXPECT_EQ(byteColumn(Encoding::Utf8, "\xF0\x9D\x84\x9E x", 1), 0u);
}

// Framing

TEST(Framing, SplitAndJoinedMessages)
{
    // The second body holds a three-byte UTF-8 character, so some cuts fall inside a character as
    // well as inside a header or between messages.
    const std::string one = frame(R"({"a":1})");
    const std::string two = frame(R"({"b":"表"})");
    const std::string stream = one + two;
    // Every way of cutting the stream in two gives the same two bodies.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // Names the failing cut in the output, since the same expectation runs once per position.
        SCOPED_TRACE(cut);
        MessageReader reader;
        std::vector<std::string> bodies;
        reader.feed(stream.substr(0, cut));
        // Draining between the two feeds makes the reader face an incomplete message: next() has
        // to return nothing and keep the partial bytes for the second feed. The cuts at 0 and at
        // the full size also cover an empty feed.
        while (auto m = reader.next())
            bodies.push_back(m->body);
        reader.feed(stream.substr(cut));
        while (auto m = reader.next())
            bodies.push_back(m->body);
        EXPECT_EQ(bodies, (std::vector<std::string>{R"({"a":1})", R"({"b":"表"})"}));
    }
}

// Header names match without regard to case and other headers are accepted. A length that is not a
// number comes out as a message with framed set to false, so the caller can answer it, and reading
// resumes at the next header: the "null" body still arrives intact.
TEST(Framing, OtherHeadersAndBrokenOnes)
{
    MessageReader reader;
    reader.feed("Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
                "content-length: 2\r\n\r\n{}"
                "Content-Length: x\r\n\r\n"
                "Content-Length: 4\r\n\r\nnull");
    auto m = reader.next();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->framed);
    EXPECT_EQ(m->body, "{}");
    m = reader.next();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->framed);
    m = reader.next();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->body, "null");
    EXPECT_FALSE(reader.next());
}

// Each UTF-8 byte of a non-ASCII character is escaped on its own, so one character becomes
// %E8%A1%A8, while the slashes stay. The localhost form of a file URI gives the same kind of local
// path as an empty host.
TEST(Uris, PathsWithJapaneseAndSpaces)
{
    const std::string path = "/tmp/a b/\xE8\xA1\xA8.bas";
    EXPECT_EQ(uriOfPath(path), "file:///tmp/a%20b/%E8%A1%A8.bas");
    EXPECT_EQ(pathOfUri(uriOfPath(path)), path);
    EXPECT_EQ(pathOfUri("file://localhost/x/y.bas"), "/x/y.bas");
}

// The server, in-process

class Session
{
public:
    // The callback captures this, so a Session has to stay where it was built. It parses each body
    // as it comes, which means output that is not valid JSON throws inside the test that caused
    // it.
    Session() : m_server([this](const std::string &body) { m_sent.push_back(json::parse(body)); })
    {
    }

    // dump() throws on strings that are not valid UTF-8, so malformed input has to go through
    // sendRaw instead.
    void send(const json &message) { m_server.handle(message.dump()); }
    void sendRaw(std::string_view body) { m_server.handle(body); }
    void notify(const std::string &method, json params = json::object())
    {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    /// The whole answer to a request.
    json ask(const std::string &method, json params = json::object())
    {
        // Ids count up from 1, and initialize() takes the first one. The answer is looked up as
        // soon as handle() returns, so this relies on the server answering before it returns.
        const int id = ++m_lastId;
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
        return answerTo(id);
    }
    // Requires a result or an error beside the id, so a request coming from the server with the
    // same id is not taken for an answer. The first match wins, and null means that nothing
    // answered.
    json answerTo(const json &id)
    {
        for (const json &m : m_sent) {
            if (m.contains("id") && m["id"] == id && (m.contains("result") || m.contains("error")))
                return m;
        }
        return nullptr;
    }
    // For requests that must succeed. An error answer is reported as a failure with its full text,
    // and the caller then gets null. A null result is a success too, which is how "nothing here"
    // is told apart from an error.
    json result(const std::string &method, json params = json::object())
    {
        const json answer = ask(method, std::move(params));
        EXPECT_TRUE(answer.contains("result")) << answer.dump();
        return answer.value("result", json());
    }
    // The protocol's opening handshake: the request and its answer first, then the notification.
    // Other requests sent before it are refused with -32002, as the lifecycle test checks.
    void initialize(const std::string &root)
    {
        result("initialize", {{"rootUri", uriOfPath(root)}, {"capabilities", json::object()}});
        notify("initialized");
    }
    // A reference to the live list. Each further answer may reallocate it, so copy an element
    // before sending anything else.
    const std::vector<json> &sent() const { return m_sent; }
    Server &server() { return m_server; }

private:
    // Declared before the server so that it exists when the callback is handed over and is
    // destroyed after the server.
    std::vector<json> m_sent;
    Server m_server;
    int m_lastId = 0;
};

// Gives 0 when there is no error member, which also covers the null that answerTo returns when
// nothing was answered.
int errorCode(const json &answer)
{
    return answer.contains("error") ? answer["error"].value("code", 0) : 0;
}

/// The fixture project, copied, so a test may change its files.
class LspProject : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(test::fixture("projects/index"), m_dir.path("p"),
                              std::filesystem::copy_options::recursive);
        // The same normalized root serves for initialize and for uri(), so the document URIs agree
        // with the workspace the server was given.
        m_root = normalPath(m_dir.path("p"));
        m_session.initialize(m_root);
    }
    std::string uri(const std::string &name) const { return uriOfPath(m_root + "/" + name); }
    json at(const std::string &name, int line, int character) const
    {
        return {{"textDocument", {{"uri", uri(name)}}},
                {"position", {{"line", line}, {"character", character}}}};
    }
    /// "file line:character" of each location.
    std::vector<std::string> places(const json &locations) const
    {
        // Only the last part of the URI is kept, because the scratch directory differs from run to
        // run. A null result iterates as empty, so it gives the same empty list as an empty array.
        std::vector<std::string> out;
        for (const json &l : locations) {
            const std::string u = l["uri"];
            const json &start = l["range"]["start"];
            out.push_back(u.substr(u.rfind('/') + 1) + " " + std::to_string(int(start["line"])) +
                          ":" + std::to_string(int(start["character"])));
        }
        // Sorting takes the server's order out of the comparison. It is a string sort, so "12:"
        // comes before "3:" within one file, and expected lists have to be written in that order.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> definitionAt(const std::string &name, int line, int character)
    {
        return places(m_session.result("textDocument/definition", at(name, line, character)));
    }

    // Members are destroyed in reverse order, so the session goes before the directory its files
    // live in.
    test::ScratchDir m_dir;
    std::string m_root;
    Session m_session;
};

// A cursor position and the places its definition request must give, already in the sorted form
// that places() returns. An empty list means no definition and no error either.
struct DefinitionCase
{
    const char *name;
    const char *file;
    int line;
    int character;
    std::vector<std::string> expected;
};
std::ostream &operator<<(std::ostream &out, const DefinitionCase &c)
{
    return out << c.name;
}

// LspProject already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base. Each case gets its own project copy and server.
class Definitions : public LspProject, public testing::WithParamInterface<DefinitionCase>
{
};

TEST_P(Definitions, LandOnTheName)
{
    const auto &c = GetParam();
    EXPECT_EQ(definitionAt(c.file, c.line, c.character), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, Definitions,
    testing::Values(
        DefinitionCase{"qualified_across_modules", "modMain.bas", 26, 18, {"modUtil.bas 3:11"}},
        DefinitionCase{"end_of_the_name", "modMain.bas", 26, 23, {"modUtil.bas 3:11"}},
        DefinitionCase{"from_a_form", "frmMain.frm", 35, 6, {"modMain.bas 30:16"}},
        DefinitionCase{"own_module_first", "modUtil.bas", 11, 5, {"modUtil.bas 3:11"}},
        DefinitionCase{"ambiguous_gives_both",
                       "frmMain.frm",
                       24,
                       4,
                       {"modMain.bas 46:11", "modUtil.bas 3:11"}},
        DefinitionCase{
            "parameter_hides_module_variable", "modMain.bas", 32, 14, {"modMain.bas 30:29"}},
        // Japanese text before the name: UTF-16 columns, not bytes.
        DefinitionCase{"after_japanese_call", "modUtil.bas", 12, 8, {"modUtil.bas 7:24"}},
        DefinitionCase{"japanese_name", "modUtil.bas", 12, 6, {"modUtil.bas 20:11"}},
        DefinitionCase{"after_japanese_definition", "modUtil.bas", 20, 21, {"modUtil.bas 20:21"}},
        DefinitionCase{"in_a_comment", "modMain.bas", 31, 8, {}},
        DefinitionCase{"past_the_file", "modMain.bas", 900, 0, {}}));

TEST_F(LspProject, ReferencesAcrossMembers)
{
    // The cursor is on the declaration itself. With includeDeclaration off, the two uses remain;
    // turning it on adds the declaration and makes three.
    json params = at("modMain.bas", 42, 12); // Public Sub Log
    params["context"] = {{"includeDeclaration", false}};
    EXPECT_EQ(places(m_session.result("textDocument/references", params)),
              (std::vector<std::string>{"modMain.bas 27:4", "modUtil.bas 4:4"}));
    params["context"]["includeDeclaration"] = true;
    EXPECT_EQ(places(m_session.result("textDocument/references", params)).size(), 3u);
    // Asked at a reference, the same answer.
    params = at("modUtil.bas", 4, 5);
    params["context"] = {{"includeDeclaration", false}};
    EXPECT_EQ(places(m_session.result("textDocument/references", params)).size(), 2u);
}

TEST_F(LspProject, HoverShowsTheDeclarationAndItsHeaderComment)
{
    // The request comes from a form, but the text shown is the declaration in modMain. The range
    // covers the name under the cursor, not the declaration.
    const json hover = m_session.result("textDocument/hover", at("frmMain.frm", 35, 6));
    const std::string text = hover["contents"]["value"];
    EXPECT_NE(text.find("Public Function Helper(ByVal total As Long) As Long"), std::string::npos)
        << text;
    EXPECT_EQ(hover["range"]["start"]["character"], 4);
    EXPECT_TRUE(m_session.result("textDocument/hover", at("modMain.bas", 1, 0)).is_null());

    // An unsaved buffer with a comment above the procedure, and Japanese in it.
    const std::string buffer = "Attribute VB_Name = \"modUtil\"\r\n"
                               "' 共有の手続き\r\n"
                               "' 二行目\r\n"
                               "Public Sub Shared()\r\n"
                               "End Sub\r\n";
    // The buffer replaces the file's text in the index although the disk still holds the old one.
    // The hover is then asked from modMain, which was not opened, so the answer shows that other
    // members see the buffer.
    m_session.notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", uri("modUtil.bas")}, {"languageId", "vb"}, {"version", 1}, {"text", buffer}}}});
    const json shared = m_session.result("textDocument/hover", at("modMain.bas", 26, 18));
    // Each comment line ends in two spaces, Markdown's hard line break; without them the lines
    // would run together when rendered.
    EXPECT_EQ(std::string(shared["contents"]["value"]),
              "```vb\nPublic Sub Shared()\n```\n\n' 共有の手続き  \n' 二行目  \n\nmodUtil.Shared");
}

TEST_F(LspProject, UnsavedTextIsIndexedUntilClosedAndNeverWritten)
{
    // Kept to compare at the end: opening, changing and closing a document must leave the file's
    // bytes as they were.
    const std::string onDisk = test::readBytes(m_root + "/modUtil.bas");
    const json doc = {
        {"uri", uri("modUtil.bas")},
        {"languageId", "vb"},
        {"version", 1},
        {"text", "Attribute VB_Name = \"modUtil\"\n\n\nPublic Sub Shared()\nEnd Sub\n"}};
    m_session.notify("textDocument/didOpen", {{"textDocument", doc}});
    EXPECT_EQ(definitionAt("modMain.bas", 26, 18), (std::vector<std::string>{"modUtil.bas 3:11"}));
    m_session.notify("textDocument/didChange",
                     {{"textDocument", {{"uri", uri("modUtil.bas")}, {"version", 2}}},
                      {"contentChanges",
                       {{{"text", "Attribute VB_Name = \"modUtil\"\n'\n'\n'\n'\n"
                                  "Public Sub Shared()\nEnd Sub\n"}}}}});
    EXPECT_EQ(definitionAt("modMain.bas", 26, 18), (std::vector<std::string>{"modUtil.bas 5:11"}));
    // Closing drops the buffer, and the definition goes back to where the file on disk has it.
    m_session.notify("textDocument/didClose", {{"textDocument", {{"uri", uri("modUtil.bas")}}}});
    EXPECT_EQ(definitionAt("modMain.bas", 26, 18), (std::vector<std::string>{"modUtil.bas 3:11"}));
    EXPECT_EQ(test::readBytes(m_root + "/modUtil.bas"), onDisk);
}

TEST_F(LspProject, WatchedFileChangeRebuildsThatMember)
{
    // The file is written before the notification because the message names only the URI and the
    // kind of change, so the new text has to come from disk.
    test::writeFile(m_root, "modUtil.bas",
                    "Attribute VB_Name = \"modUtil\"\r\n\r\nPublic Sub Shared()\r\nEnd Sub\r\n");
    m_session.notify("workspace/didChangeWatchedFiles",
                     {{"changes", {{{"uri", uri("modUtil.bas")}, {"type", 2}}}}});
    EXPECT_EQ(definitionAt("modMain.bas", 26, 18), (std::vector<std::string>{"modUtil.bas 2:11"}));
    // A new member of the project: the project file changed.
    test::writeFile(m_root, "modNew.bas",
                    "Attribute VB_Name = \"modNew\"\r\nPublic Sub Fresh()\r\nEnd Sub\r\n");
    std::string vbp = test::readBytes(m_root + "/Index.vbp");
    test::writeFile(m_root, "Index.vbp", vbp + "Module=modNew; modNew.bas\r\n");
    // Type 1 is a created file and type 2 a changed one. The new module becomes a member through
    // the line added to the project file, so both are reported together. The lower-case query also
    // shows that letter case is ignored.
    m_session.notify(
        "workspace/didChangeWatchedFiles",
        {{"changes",
          {{{"uri", uri("modNew.bas")}, {"type", 1}}, {{"uri", uri("Index.vbp")}, {"type", 2}}}}});
    const json found = m_session.result("workspace/symbol", {{"query", "fresh"}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["containerName"], "modNew");
}

TEST_F(LspProject, DocumentSymbolsNestUnderTheModule)
{
    const json symbols = m_session.result("textDocument/documentSymbol",
                                          {{"textDocument", {{"uri", uri("modMain.bas")}}}});
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]["name"], "modMain");
    // 2 is the protocol's symbol kind for a module.
    EXPECT_EQ(symbols[0]["kind"], 2);
    std::map<std::string, std::vector<std::string>> tree;
    for (const json &child : symbols[0]["children"]) {
        // Taking the reference creates the entry even for a child with no children of its own,
        // which the count() checks below rely on for names such as MAX_ITEMS.
        auto &names = tree[child["name"]];
        for (const json &grand : child["children"])
            names.push_back(grand["name"]);
        // A parent's range holds its children's.
        for (const json &grand : child["children"])
            EXPECT_LE(grand["range"]["end"]["line"], child["range"]["end"]["line"]);
    }
    EXPECT_EQ(tree["Colour"], (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(tree["Point"], (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(tree["Main"], (std::vector<std::string>{"p"}));
    EXPECT_EQ(tree["Helper"], (std::vector<std::string>{"s"}));
    for (const char *name : {"GetTickCount", "MAX_ITEMS", "gCount", "total", "NeverCalled", "Log"})
        EXPECT_TRUE(tree.count(name)) << name;

    // The form: its controls are declarations too; a Japanese name comes as UTF-8.
    const json util = m_session.result("textDocument/documentSymbol",
                                       {{"textDocument", {{"uri", uri("modUtil.bas")}}}});
    bool japanese = false;
    for (const json &child : util[0]["children"])
        japanese = japanese || child["name"] == "表示ダ";
    EXPECT_TRUE(japanese);
}

// The query is upper case and covers only part of the name, yet finds Shared in both modules. The
// container name is what tells the two apart.
TEST_F(LspProject, WorkspaceSymbolsByPartOfTheName)
{
    const json found = m_session.result("workspace/symbol", {{"query", "SHAR"}});
    std::vector<std::string> names;
    for (const json &s : found)
        names.push_back(std::string(s["containerName"]) + "." + std::string(s["name"]));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"modMain.Shared", "modUtil.Shared"}));
    EXPECT_EQ(m_session.result("workspace/symbol", {{"query", "表示"}}).size(), 1u);
}

// A folder of one Windows-1252 module: positions and texts come in its own characters. In
// CP932, 0xF3 would take the byte after it ("'Cigo", "posici" one column short).
class LspSpanish : public testing::Test
{
protected:
    void SetUp() override
    {
        // The bytes are Windows-1252, one per character. The literals break after \xF3 where a "d"
        // follows, since the compiler would read that letter as part of the hex escape.
        m_dir.write("Direccion.bas", "Attribute VB_Name = \"Direcci\xF3n\"\r\n"
                                     "' C\xF3" "digo Postal de la poblaci\xF3n\r\n"
                                     "Public Sub Guardar(ByVal c\xF3" "digo As String)\r\n"
                                     "    Dim posici\xF3n As Long\r\n"
                                     "    posici\xF3n = Len(c\xF3" "digo)\r\n"
                                     "End Sub\r\n");
        m_root = normalPath(m_dir.path());
        m_session.initialize(m_root);
    }
    json at(int line, int character) const
    {
        return {{"textDocument", {{"uri", uriOfPath(m_root + "/Direccion.bas")}}},
                {"position", {{"line", line}, {"character", character}}}};
    }

    test::ScratchDir m_dir;
    std::string m_root;
    Session m_session;
};

TEST_F(LspSpanish, HoverReadsTheDeclarationAndCountsItsCharacters)
{
    // "    posición = Len(código)": código starts at column 19.
    const json hover = m_session.result("textDocument/hover", at(4, 21));
    // On a parameter, the hover shows the declaration and header comment of the procedure that
    // owns it, followed by the parameter's name qualified with the module. The text is UTF-8
    // although the source is not.
    EXPECT_EQ(std::string(hover["contents"]["value"]),
              "```vb\nPublic Sub Guardar(ByVal código As String)\n```\n\n"
              "' Código Postal de la población  \n\nDirección.código");
    // 4 spaces, 8 letters of the variable, " = " and "Len(" put the name at 4 + 8 + 3 + 4 = 19,
    // and its 6 letters end it at 25.
    EXPECT_EQ(hover["range"]["start"]["character"], 19);
    EXPECT_EQ(hover["range"]["end"]["character"], 25);
}

TEST_F(LspSpanish, DocumentSymbolsAreDecoded)
{
    const json symbols = m_session.result(
        "textDocument/documentSymbol",
        {{"textDocument", {{"uri", uriOfPath(m_root + "/Direccion.bas")}}}});
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]["name"], "Dirección");
    const json &guardar = symbols[0]["children"].at(0);
    EXPECT_EQ(guardar["name"], "Guardar");
    const json &local = guardar["children"].at(0);
    EXPECT_EQ(local["name"], "posición");
    // "    Dim " takes 8 columns and the name 8 more, so the selection ends at 16.
    EXPECT_EQ(local["selectionRange"]["end"]["character"], 16);
    // A query with an accented letter has to match the decoded name. The one hit is the module,
    // Dirección.
    EXPECT_EQ(m_session.result("workspace/symbol", {{"query", "ección"}}).size(), 1u);
}

TEST_F(LspProject, FoldsProceduresAndIfBlocks)
{
    const json ranges = m_session.result("textDocument/foldingRange",
                                         {{"textDocument", {{"uri", uri("modMain.bas")}}}});
    std::vector<std::pair<int, int>> got;
    for (const json &r : ranges)
        got.emplace_back(r["startLine"], r["endLine"]);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                       {3, 4}, {5, 6}, {21, 28}, {30, 35}, {37, 40}, {42, 44}, {46, 47}}));
}

TEST_F(LspProject, CallHierarchyBothWays)
{
    const json items =
        m_session.result("textDocument/prepareCallHierarchy", at("modMain.bas", 42, 12));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["name"], "Log");
    // The item goes back to the server exactly as it was received, the way a client does it. The
    // callers match the two uses in the references test, with one call in each, hence a single
    // range per caller.
    const json incoming = m_session.result("callHierarchy/incomingCalls", {{"item", items[0]}});
    std::vector<std::string> callers;
    for (const json &call : incoming) {
        callers.push_back(std::string(call["from"]["detail"]) + "." +
                          std::string(call["from"]["name"]));
        EXPECT_EQ(call["fromRanges"].size(), 1u);
    }
    std::sort(callers.begin(), callers.end());
    EXPECT_EQ(callers, (std::vector<std::string>{"modMain.Main", "modUtil.Shared"}));

    const json main =
        m_session.result("textDocument/prepareCallHierarchy", at("modMain.bas", 21, 5));
    ASSERT_EQ(main.size(), 1u);
    // Outgoing calls cross modules and include GetTickCount. The detail field holds the module
    // name, which makes the callees distinct.
    const json outgoing = m_session.result("callHierarchy/outgoingCalls", {{"item", main[0]}});
    std::vector<std::string> callees;
    for (const json &call : outgoing) {
        callees.push_back(std::string(call["to"]["detail"]) + "." +
                          std::string(call["to"]["name"]));
        EXPECT_FALSE(call["fromRanges"].empty()) << call.dump();
    }
    std::sort(callees.begin(), callees.end());
    EXPECT_EQ(callees, (std::vector<std::string>{"modMain.GetTickCount", "modMain.Helper",
                                                 "modMain.Log", "modUtil.Shared"}));
    // Not a procedure: nothing to show.
    EXPECT_TRUE(
        m_session.result("textDocument/prepareCallHierarchy", at("modMain.bas", 10, 8)).is_null());
}

TEST_F(LspProject, SemanticTokensInUtf16Columns)
{
    // The first message sent is the answer to initialize from SetUp, and it holds the names behind
    // the token type numbers. Reading them from there keeps the test independent of their order.
    const json legend =
        m_session.sent()
            .front()["result"]["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"];
    const json tokens = m_session.result("textDocument/semanticTokens/full",
                                         {{"textDocument", {{"uri", uri("modUtil.bas")}}}});
    const std::vector<std::uint32_t> data = tokens["data"];
    // Each token is five numbers: line delta, start delta, length, type and modifiers. The loop
    // below would read past the end if the size were not a multiple of five.
    ASSERT_EQ(data.size() % 5, 0u);
    // Absolute places: "line:character:length type".
    std::set<std::string> got;
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < data.size(); i += 5) {
        // The start is relative to the previous token only while the line stays the same. After a
        // token at 3:7, deltas 0 and 4 give 3:11, but deltas 9 and 4 give 12:4.
        start = data[i] == 0 ? start + data[i + 1] : data[i + 1];
        line += data[i];
        got.insert(std::to_string(line) + ":" + std::to_string(start) + ":" +
                   std::to_string(data[i + 2]) + " " + std::string(legend[data[i + 3]]));
    }
    for (const char *expected :
         {"3:0:6 keyword", "3:11:6 function", "12:4:3 function", "12:8:1 parameter",
          "21:4:32 comment", "0:0:29 macro", "4:8:6 string"})
        EXPECT_TRUE(got.count(expected)) << expected;
}

// Errors: an answer, and the server goes on.

struct BadCase
{
    // A raw message body with the error code and id its answer must carry. The id is null where
    // none can be read from the body, and otherwise repeats the sender's value and type, whether
    // number or string.
    const char *name;
    std::string body;
    int code;
    json id;
};
std::ostream &operator<<(std::ostream &out, const BadCase &c)
{
    return out << c.name;
}

class BadRequests : public LspProject, public testing::WithParamInterface<BadCase>
{
};

TEST_P(BadRequests, GetAnErrorAndTheServerGoesOn)
{
    const auto &c = GetParam();
    const std::size_t before = m_session.sent().size();
    m_session.sendRaw(c.body);
    // Exactly one message must come back. This is an ASSERT because back() below would otherwise
    // look at an older answer.
    ASSERT_EQ(m_session.sent().size(), before + 1);
    const json answer = m_session.sent().back();
    EXPECT_EQ(errorCode(answer), c.code) << answer.dump();
    EXPECT_EQ(answer["id"], c.id);
    // A normal request afterwards shows that the index and the session survived the bad message.
    EXPECT_EQ(definitionAt("modMain.bas", 26, 18), (std::vector<std::string>{"modUtil.bas 3:11"}));
}

// The codes are JSON-RPC's: -32700 for text that does not parse, -32600 for JSON that is not a
// valid request, -32601 for an unknown method and -32602 for bad parameters. not_json does contain
// an id, but it cannot be trusted to parse, so null is expected. The binary body states its length
// because its first byte is zero and would end a C string.
INSTANTIATE_TEST_SUITE_P(
    Protocol, BadRequests,
    testing::Values(
        BadCase{"not_json", R"({"jsonrpc":"2.0","id":1,)", -32700, nullptr},
        BadCase{"binary", std::string("\x00\xFF\x82", 3), -32700, nullptr},
        BadCase{"an_array", "[1,2]", -32600, nullptr},
        BadCase{"no_method", R"({"jsonrpc":"2.0","id":7})", -32600, 7},
        BadCase{"method_not_a_string", R"({"jsonrpc":"2.0","id":8,"method":3})", -32600, 8},
        BadCase{"not_json_rpc_2", R"({"id":9,"method":"shutdown"})", -32600, 9},
        BadCase{"unknown_method", R"({"jsonrpc":"2.0","id":"x","method":"textDocument/rename"})",
                -32601, "x"},
        BadCase{
            "position_missing",
            R"({"jsonrpc":"2.0","id":10,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///nowhere.bas"}}})",
            -32602, 10},
        BadCase{
            "position_of_wrong_type",
            R"({"jsonrpc":"2.0","id":11,"method":"textDocument/references","params":{"textDocument":{"uri":"x"},"position":{"line":"a","character":0}}})",
            -32602, 11},
        BadCase{
            "file_not_in_workspace",
            R"({"jsonrpc":"2.0","id":12,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///nowhere/x.bas"}}})",
            -32602, 12}));

TEST(Lifecycle, RequestsBeforeInitializeAndAfterShutdown)
{
    Session session;
    EXPECT_EQ(errorCode(session.ask("textDocument/definition")), -32002);
    // Unknown notifications are dropped without an answer.
    const std::size_t before = session.sent().size();
    session.notify("$/setTrace", {{"value", "off"}});
    session.notify("textDocument/didOpen", {{"nonsense", 1}});
    EXPECT_EQ(session.sent().size(), before);
    // A null root is accepted: the server starts without a workspace folder. A second initialize
    // is an invalid request, and so is any ordinary request after shutdown.
    session.result("initialize", {{"rootUri", nullptr}});
    EXPECT_EQ(errorCode(session.ask("initialize")), -32600);
    EXPECT_TRUE(session.result("shutdown").is_null());
    EXPECT_EQ(errorCode(session.ask("workspace/symbol", {{"query", ""}})), -32600);
    // Shutdown alone does not end the server; the exit notification does. The exit code is 0
    // because shutdown came first.
    EXPECT_FALSE(session.server().exited());
    session.notify("exit");
    EXPECT_TRUE(session.server().exited());
    EXPECT_EQ(session.server().exitCode(), 0);
}

// The program: its exit status, read from a real pipe of framed messages.

int runServer(const std::string &input, std::string &output)
{
    test::ScratchDir dir;
    const std::string in = dir.write("in", input);
    const std::string out = dir.path("out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = test::builtProgram(TOVRIK_LSP_BINARY);
    // The list has to end in a null pointer, and it points into program, which must stay alive
    // until the spawn returns.
    std::vector<char *> argv{const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    // The result is an error number, not -1 with errno set, so it is compared with zero.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // A signal may interrupt the wait before the child ends; only then is it repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Read after the child has ended, so the output is complete, and before the scratch directory
    // goes away on return.
    output = test::readBytes(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each body its own correct header, even when the body is not JSON, so a broken body is seen
// as a parse error and not as a framing error.
std::string framed(std::initializer_list<const char *> bodies)
{
    std::string out;
    for (const char *b : bodies)
        out += frame(b);
    return out;
}

TEST(Program, ExitStatusFollowsShutdown)
{
    const char *init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
    const char *shutdown = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
    const char *exit = R"({"jsonrpc":"2.0","method":"exit"})";
    std::string out;
    EXPECT_EQ(runServer(framed({init, shutdown, exit}), out), 0);
    EXPECT_NE(out.find(R"("id":2)"), std::string::npos) << out;
    // Exit without a preceding shutdown gives status 1, as the protocol requires.
    EXPECT_EQ(runServer(framed({init, exit}), out), 1);
    // The input ends without exit: as if exit came.
    EXPECT_EQ(runServer(framed({init}), out), 1);
    // Garbage in one message, then the rest still served; stopped reading at exit.
    EXPECT_EQ(runServer(framed({init, "{oops", shutdown, exit, "{}"}) + "junk", out), 0);
    // Each run replaces the output, so this looks at the last one: the parse error was reported,
    // yet the later shutdown was still handled, or the status would not be 0.
    EXPECT_NE(out.find("-32700"), std::string::npos) << out;
}

} // namespace
