/*
 * Turns a project index into linked HTML pages and hands each file to a sink, which decides where
 * the bytes go. SiteBuilder first turns the index's references round into lists per definition,
 * then makes the stylesheet, the two index pages and, in parallel, the member pages. Page names
 * and reference lists are complete before the threads start and are only read afterwards, so pages
 * can link to each other whatever order they are written in. Source text is decoded from its
 * member's encoding and escaped before it joins a page. A non-zero result from the sink ends the
 * run and is returned.
 */
#include "core/html/htmlsite.h"

#include "core/index/parallelfor.h"
#include "core/project/filekinds.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/text/errors.h"
#include "core/text/textfile.h"
#include "core/vb/tokenizer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_set>

namespace tovrik {

namespace {

// The class letters must match those the page code writes: tokenClass gives k, c, s, u, p and a,
// appendSource n for line numbers and x for resolved names, namesPage m and appendSites r.
// user-select:none keeps the line numbers out of copied source.
constexpr const char *kStyle =
    "body{font-family:sans-serif;margin:1em 2em;color:#222;background:#fff}\n"
    "nav{margin-bottom:1em}\n"
    "pre.code{font-family:monospace;line-height:1.35;margin:0}\n"
    "pre.code a.n{display:inline-block;width:5em;color:#999;text-decoration:none;"
    "user-select:none}\n"
    "pre.code a{color:inherit}\n"
    "pre.code a.x{color:#05a;text-decoration:none;border-bottom:1px dotted #05a}\n"
    "pre.code :target{background:#ffc}\n"
    ".k{color:#00c;font-weight:bold}.c{color:#080;font-style:italic}.s{color:#a31515}\n"
    ".u{color:#098}.p{color:#808}.a{color:#777}.m{color:#a60}.d{font-weight:bold}\n"
    ".r{display:block;margin:0 0 .3em 5em;font-family:sans-serif;font-size:85%;"
    "color:#555;white-space:normal}\n"
    ".r a{color:#05a}\n"
    "details{margin:0 0 .5em 0}summary{cursor:pointer;color:#555}\n"
    "table{border-collapse:collapse}td,th{padding:.1em .8em;text-align:left}\n"
    "td.num{text-align:right}\n"
    "pre.data{background:#f6f6f6;padding:.5em}\n";

// Works byte by byte, which UTF-8 allows: the bytes of a multi-byte character are 0x80 or above
// and match none of the cases. Line ends count as control characters here, so a caller adds its
// own '\n' outside.
void appendEscaped(std::string &out, std::string_view utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Without the unsigned cast a byte such as 0xE3 could be a negative char, below 0x20, and
        // non-ASCII text would be replaced.
        default:
            // Control characters are no text in HTML; the tab stays.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
}

/// bytes of a file in encoding, escaped.
void appendText(std::string &out, Encoding encoding, std::string_view bytes)
{
    // The pages declare UTF-8, and appendEscaped copies bytes without looking at their encoding,
    // so decoding has to come first.
    appendEscaped(out, decodeToUtf8(encoding, bytes));
}

// Leaves the body open for pageFoot to close. The links are relative, so the pages have to sit in
// one folder with style.css, index.html and names.html; memberPageNames keeps members from taking
// these names.
void pageHead(std::string &out, std::string_view title)
{
    out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendEscaped(out, title);
    out += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
           "<nav><a href=\"index.html\">目次</a> | <a href=\"names.html\">名前索引</a></nav>\n";
}

void pageFoot(std::string &out) { out += "</body>\n</html>\n"; }

const char *kindText(DefKind kind)
{
    switch (kind) {
    case DefKind::Member: return "モジュール";
    case DefKind::Sub: return "Sub";
    case DefKind::Function: return "Function";
    case DefKind::PropertyGet: return "Property Get";
    case DefKind::PropertyLet: return "Property Let";
    case DefKind::PropertySet: return "Property Set";
    case DefKind::Variable: return "変数";
    case DefKind::Constant: return "定数";
    case DefKind::Type: return "Type";
    case DefKind::TypeMember: return "Type メンバー";
    case DefKind::Enum: return "Enum";
    case DefKind::EnumMember: return "Enum メンバー";
    case DefKind::Declare: return "Declare";
    case DefKind::Event: return "Event";
    case DefKind::Control: return "コントロール";
    case DefKind::Parameter: return "引数";
    case DefKind::Local: return "ローカル変数";
    }
    return "";
}

// indexPage heads a table with the text of its first member, so the kinds it puts in one group
// must share one text here; the default matches its fourth group.
const char *memberKindText(const MemberIndex &m)
{
    switch (m.kind) {
    case FileKind::Form: return "フォーム";
    case FileKind::Class: return "クラスモジュール";
    case FileKind::Module: return "標準モジュール";
    default: return "その他";
    }
}

// Null means no span: appendSource then writes the text bare, as for an identifier without a link.
const char *tokenClass(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Keyword: return "k";
    case TokenKind::Comment: return "c";
    case TokenKind::String: return "s";
    case TokenKind::Number: return "u";
    case TokenKind::Preprocessor: return "p";
    case TokenKind::Attribute: return "a";
    default: return nullptr;
    }
}

/// Definitions that get a "referenced by" list: what code outside a procedure can name.
bool listsReferences(const Definition &d)
{
    // The member itself is left out because memberPage puts its list at the top of the page, not
    // under a line.
    return d.kind != DefKind::Parameter && d.kind != DefKind::Local && d.kind != DefKind::Member;
}

/// One place that refers to a definition.
struct Site
{
    std::uint32_t member = 0;
    std::uint32_t line = 0;
    // kNoIndex when the reference stands at module level; appendSites then shows the member's
    // name.
    DefId procedure = kNoIndex;
    // True when the index found several candidates and this definition is one of them.
    bool ambiguous = false;
};

// Keeps references to the index, heading and sink, so these must outlive it; writeSite builds one
// and runs it within a single expression. The constructor fills m_pages and collectSites fills
// m_sites.
class SiteBuilder
{
public:
    SiteBuilder(const ProjectIndex &index, const SiteHeading &heading, const SiteSink &sink)
        : m_index(index), m_heading(heading), m_sink(sink), m_pages(memberPageNames(index))
    {
    }

    int run()
    {
        // Has to come first: appendSites indexes m_sites without a check, so the lists must be
        // sized and filled before a member page is made.
        collectSites();
        if (const int e = m_sink("style.css", kStyle))
            return e;
        if (const int e = indexPage())
            return e;
        if (const int e = namesPage())
            return e;
        // Pages are made and written in parallel; the first failure stops the rest.
        std::atomic<int> failure{0};
        // Each call builds its page in a string of its own. Pages under way when a failure is
        // stored are still finished; those that start later return at the load.
        parallelForEach(m_index.members().size(), 0, [&](std::size_t m) {
            if (failure.load() != 0)
                return;
            if (const int e = memberPage(static_cast<std::uint32_t>(m))) {
                // The exchange succeeds only while failure is still 0, so when two pages fail at
                // about the same time the error stored first is kept.
                int none = 0;
                failure.compare_exchange_strong(none, e);
            }
        });
        return failure.load();
    }

private:
    /// The leader of id's #If twins: what references are resolved to.
    DefId leaderOf(DefId id) const
    {
        // twin is an index within the member, not a global id, so it is converted. A single step
        // is followed, so twin has to name the leader directly.
        const std::uint32_t m = m_index.memberOf(id);
        const Definition &d = m_index.definition(id);
        return d.twin == kNoIndex ? id : m_index.globalId(m, d.twin);
    }

    // References are stored with the member that makes them, the lists here with the definition
    // they mean. Going through the members in order keeps the sites of one member together, which
    // appendSites needs to fold neighbours into one link.
    void collectSites()
    {
        m_sites.assign(m_index.definitionCount(), {});
        const auto &members = m_index.members();
        for (std::uint32_t mi = 0; mi < members.size(); ++mi) {
            const MemberIndex &m = members[mi];
            for (const Reference &r : m.references) {
                if (r.resolution == Resolution::Unresolved)
                    continue;
                const DefId proc = m_index.procedureAt(mi, r.line);
                if (r.resolution == Resolution::Resolved) {
                    m_sites[r.target].push_back({mi, r.line, proc, false});
                    continue;
                }
                // For an ambiguous reference, target is not a DefId but a position in candidates,
                // where a count is followed by that many ids. If 2, 14, 31 stand there, c[0] is 2
                // and the site is added to definitions 14 and 31.
                const std::uint32_t *c = &m.candidates[r.target];
                for (std::uint32_t k = 1; k <= *c; ++k)
                    m_sites[c[k]].push_back({mi, r.line, proc, true});
            }
        }
    }

    /// href of a definition from any page: its member's page at its line.
    std::string hrefTo(DefId id) const
    {
        return hrefOf(m_pages[m_index.memberOf(id)]) + "#L"
               + std::to_string(m_index.definition(id).line);
    }

    std::string hrefToLine(std::uint32_t member, std::uint32_t line) const
    {
        return hrefOf(m_pages[member]) + "#L" + std::to_string(line);
    }

    void appendSites(std::string &out, DefId id) const
    {
        // Sites are filed under the leader, so #If twins show the same list.
        const std::vector<Site> &sites = m_sites[leaderOf(id)];
        out += "<span class=\"r\">参照元";
        if (sites.empty()) {
            out += ": なし</span>";
            return;
        }
        out += " (" + std::to_string(sites.size()) + "): ";
        // One link per procedure (or module level of a member), at its first reference.
        for (std::size_t i = 0; i < sites.size();) {
            std::size_t j = i + 1;
            while (j < sites.size() && sites[j].member == sites[i].member
                   && sites[j].procedure == sites[i].procedure)
                ++j;
            if (i > 0)
                out += ", ";
            const Site &s = sites[i];
            out += "<a href=\"" + hrefToLine(s.member, s.line) + "\">";
            const MemberIndex &from = m_index.members()[s.member];
            // At module level the name comes from definitions[0], the member itself, or from the
            // member's record when it has no definitions. It is decoded in the encoding of the
            // member that refers, which may differ from that of the page's member.
            const std::string where = s.procedure != kNoIndex ? m_index.qualifiedName(s.procedure)
                                      : from.definitions.empty() ? from.name
                                                                 : std::string(from.definitions[0].name);
            appendText(out, from.encoding, where);
            out += "</a>";
            if (j - i > 1)
                out += " ×" + std::to_string(j - i);
            if (s.ambiguous)
                out += "?";
            i = j;
        }
        out += "</span>";
    }

    int indexPage()
    {
        std::string out;
        pageHead(out, m_heading.title);
        out += "<h1>";
        appendEscaped(out, m_heading.title);
        out += "</h1>\n";
        // siteHeadingOf leaves this empty unless a project was loaded.
        if (!m_heading.projectPath.empty()) {
            out += "<p>";
            appendEscaped(out, displayPath(m_heading.projectPath));
            out += "</p>\n";
        }
        const auto rows = dataRowsOf(m_heading.dataText);
        if (!rows.empty()) {
            out += "<h2>プロジェクトの設定</h2>\n<pre class=\"data\">";
            for (std::string_view row : rows) {
                appendText(out, m_heading.dataEncoding, row);
                out += '\n';
            }
            out += "</pre>\n";
        }
        const auto &members = m_index.members();
        // Also the order of the tables. Group 3 takes the members whose kind is none of these, so
        // each member lands in exactly one table; g is tested first because groups has no element
        // 3.
        static constexpr FileKind groups[] = {FileKind::Form, FileKind::Module, FileKind::Class};
        auto inGroup = [](const MemberIndex &m, int g) {
            if (g < 3)
                return m.kind == groups[g];
            return std::find(std::begin(groups), std::end(groups), m.kind) == std::end(groups);
        };
        for (int g = 0; g < 4; ++g) {
            std::vector<std::uint32_t> list;
            for (std::uint32_t i = 0; i < members.size(); ++i) {
                if (inGroup(members[i], g))
                    list.push_back(i);
            }
            // An empty group gets no heading, and list[0] below needs at least one member.
            if (list.empty())
                continue;
            out += "<h2>";
            out += memberKindText(members[list[0]]);
            out += "</h2>\n<table>\n<tr><th>名前</th><th>ファイル</th><th>行数</th></tr>\n";
            for (const std::uint32_t i : list) {
                const MemberIndex &m = members[i];
                out += "<tr><td><a href=\"" + hrefOf(m_pages[i]) + "\">";
                appendText(out, m.encoding, m.name);
                out += "</a></td><td>";
                appendEscaped(out, displayPath(m.path));
                out += "</td><td class=\"num\">";
                // A member with an error keeps its row and link, because memberPage writes a page
                // for it too.
                out += m.error ? std::string("読めません") : std::to_string(m.lineCount);
                out += "</td></tr>\n";
            }
            out += "</table>\n";
        }
        pageFoot(out);
        return m_sink("index.html", out);
    }

    // Collects the entries, sorts them by folded name and writes them in one pass into two
    // strings: letter links go to out, the lists to body, which is appended last. So the links
    // stand above the lists and cover just the letters that occur.
    int namesPage()
    {
        struct Entry
        {
            std::string folded;
            DefId id;
        };
        std::vector<Entry> entries;
        const auto &members = m_index.members();
        for (const MemberIndex &m : members) {
            // Starts at 1, since definition 0 stands for the member itself, which the index page
            // lists.
            for (std::uint32_t d = 1; d < m.definitions.size(); ++d) {
                const Definition &def = m.definitions[d];
                // Procedures and events are listed whatever their scope. Other definitions must be
                // public and outside a procedure, so a Private constant is left out and a Public
                // one is listed.
                const bool procedure = isProcedureKind(def.kind) || def.kind == DefKind::Event;
                const bool declaration = def.scope == DefScope::Public
                                         && def.procedure == kNoIndex
                                         && def.kind != DefKind::Parameter
                                         && def.kind != DefKind::Local
                                         && def.kind != DefKind::Control;
                if (procedure || declaration)
                    entries.push_back({foldName(def.name), m.firstDefinition + d});
            }
        }
        // Stable, so equal names from several members stay in member order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.folded < b.folded; });
        // Turns either case into a capital, so it does not depend on the case foldName yields. An
        // empty name, a digit or a non-ASCII first byte gives '#': loadfile goes under L.
        auto letterOf = [](const Entry &e) -> char {
            const char c = e.folded.empty() ? '\0' : e.folded[0];
            const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            return (up >= 'A' && up <= 'Z') ? up : '#';
        };
        std::string out;
        pageHead(out, m_heading.title + " - 名前索引");
        out += "<h1>名前索引</h1>\n<p>";
        std::string body;
        char current = 0;
        bool first = true;
        for (const Entry &e : entries) {
            const char letter = letterOf(e);
            // current starts at 0, which letterOf never returns, so the first entry opens a
            // heading. After that one opens where the letter changes, once the list before it is
            // closed.
            if (letter != current) {
                const std::string id = letter == '#' ? std::string("other")
                                                     : std::string("letter-") + letter;
                const std::string label = letter == '#' ? std::string("その他")
                                                        : std::string(1, letter);
                if (!first)
                    out += ' ';
                first = false;
                out += "<a href=\"#" + id + "\">" + label + "</a>";
                if (current)
                    body += "</ul>\n";
                body += "<h2 id=\"" + id + "\">" + label + "</h2>\n<ul>\n";
                current = letter;
            }
            const Definition &def = m_index.definition(e.id);
            // Names from members in different encodings can meet on this page, so each is decoded
            // in its own member's.
            const Encoding encoding = m_index.members()[m_index.memberOf(e.id)].encoding;
            body += "<li><a href=\"" + hrefTo(e.id) + "\">";
            appendText(body, encoding, def.name);
            body += "</a> <span class=\"m\">";
            body += kindText(def.kind);
            body += "</span> ";
            appendText(body, encoding, m_index.qualifiedName(e.id));
            body += "</li>\n";
        }
        if (current)
            body += "</ul>\n";
        out += "</p>\n";
        out += body;
        pageFoot(out);
        return m_sink("names.html", out);
    }

    // Writes a page even when the source cannot be read, so links to the member still lead
    // somewhere.
    int memberPage(std::uint32_t mi)
    {
        const MemberIndex &m = m_index.members()[mi];
        std::string out;
        pageHead(out, decodeToUtf8(m.encoding, m.name) + " - " + m_heading.title);
        out += "<h1>";
        appendText(out, m.encoding, m.name);
        out += "</h1>\n<p>";
        out += memberKindText(m);
        out += " · ";
        appendEscaped(out, displayPath(m.path));
        if (m.error == 0)
            out += " · " + std::to_string(m.lineCount) + " 行";
        out += "</p>\n";
        // firstDefinition is the id of the member's own definition, which appendSource skips, so
        // its list goes here, above the source.
        if (!m.definitions.empty()) {
            out += "<p>";
            appendSites(out, m.firstDefinition);
            out += "</p>\n";
        }
        FileBytes bytes;
        if (m.error == 0)
            bytes = readWholeFile(m.path);
        // A file that could be read for the index may still fail now; bytes.error then has the
        // reason.
        const int error = m.error ? m.error : bytes.error;
        if (error != 0) {
            out += "<p>";
            appendEscaped(out, readerErrorText(error));
            out += "</p>\n";
            pageFoot(out);
            return m_sink(m_pages[mi], out);
        }
        appendSource(out, m, mi, bytes.bytes);
        pageFoot(out);
        return m_sink(m_pages[mi], out);
    }

    // Walks three sequences side by side: the reader's lines, the member's references and the
    // definitions that get a list. nextRef and nextDef only move forward, so one pass is enough,
    // provided the references are ordered by line and then column; one out of order could lose its
    // link.
    void appendSource(std::string &out, const MemberIndex &m, std::uint32_t mi,
                      std::string_view bytes)
    {
        // Definitions that get a list, by line.
        std::vector<std::uint32_t> defs;
        for (std::uint32_t d = 1; d < m.definitions.size(); ++d) {
            if (listsReferences(m.definitions[d]))
                defs.push_back(d);
        }
        std::stable_sort(defs.begin(), defs.end(), [&](std::uint32_t a, std::uint32_t b) {
            return m.definitions[a].line < m.definitions[b].line;
        });
        std::size_t nextDef = 0;
        std::size_t nextRef = 0;
        const auto &refs = m.references;

        TokenReader reader(bytes, m.formLike, charStepOf(m.encoding));
        // open says that a pre is open, inObject that a details element is open around it; the
        // closing tags depend on both.
        bool inObject = false;
        bool open = false;
        while (reader.next()) {
            const auto line = static_cast<std::uint32_t>(reader.lineNumber());
            const bool objectLine = reader.after().objectLine;
            // True at the first line and at the first one after the object definitions. Object
            // lines at the start thus get a folded block, followed by a plain one; object lines
            // met while a plain block is open stay in it.
            if (!open || (inObject && !objectLine)) {
                if (open)
                    out += "</pre>\n</details>\n";
                if (objectLine) {
                    out += "<details>\n<summary>オブジェクト定義</summary>\n";
                    inObject = true;
                } else {
                    inObject = false;
                }
                out += "<pre class=\"code\">";
                open = true;
            }
            // The id is what hrefTo and hrefToLine point at, so the formats must change together.
            const std::string number = std::to_string(line);
            out += "<a class=\"n\" id=\"L" + number + "\" href=\"#L" + number + "\">" + number
                   + "</a>";
            // Drops references left from earlier lines, such as one whose column matched no
            // identifier; a cursor stuck there would cost later names their links.
            while (nextRef < refs.size() && refs[nextRef].line < line)
                ++nextRef;
            for (const Token &t : reader.tokens()) {
                const std::string_view text = reader.text(t);
                if (t.kind == TokenKind::Identifier) {
                    while (nextRef < refs.size() && refs[nextRef].line == line
                           && refs[nextRef].column < t.begin)
                        ++nextRef;
                    // The token must start exactly at the reference's column. An ambiguous
                    // reference has no single place to lead to and its target is no DefId, so it
                    // is written as plain text.
                    if (nextRef < refs.size() && refs[nextRef].line == line
                        && refs[nextRef].column == t.begin
                        && refs[nextRef].resolution == Resolution::Resolved) {
                        out += "<a class=\"x\" href=\"" + hrefTo(refs[nextRef].target) + "\">";
                        appendText(out, m.encoding, text);
                        out += "</a>";
                        continue;
                    }
                }
                const char *cls = tokenClass(t.kind);
                if (cls) {
                    out += "<span class=\"";
                    out += cls;
                    out += "\">";
                }
                appendText(out, m.encoding, text);
                if (cls)
                    out += "</span>";
            }
            out += '\n';
            // The comparison is <= so that a definition whose line has already gone by cannot hold
            // up those after it.
            while (nextDef < defs.size() && m.definitions[defs[nextDef]].line <= line) {
                const DefId id = m.firstDefinition + defs[nextDef];
                appendSites(out, id); // a block of its own: no line end after it
                ++nextDef;
            }
        }
        // Without lines nothing was opened. inObject is still set when the source ends within
        // object lines, and then the details element needs closing too.
        if (open)
            out += inObject ? "</pre>\n</details>\n" : "</pre>\n";
        (void)mi;
    }

    const ProjectIndex &m_index;
    const SiteHeading &m_heading;
    const SiteSink &m_sink;
    // Page names by member index, unescaped: the sink gets them as they are, links go through
    // hrefOf.
    std::vector<std::string> m_pages;
    // Sites by global DefId, to be looked up through leaderOf.
    std::vector<std::vector<Site>> m_sites;
};

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || c == '-' || c == '_' || c == '.' || c == '~';
}

} // namespace

// Escapes byte by byte, so a space gives %20 and あ (E3 81 82) gives %E3%81%82. A slash is escaped
// too, so this takes a single name, not a path or a whole link.
std::string hrefOf(std::string_view name)
{
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            // Room for '%', two digits and the terminating null. c is unsigned so that a high byte
            // prints as two digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::vector<std::string> memberPageNames(const ProjectIndex &index)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> taken{"index.html", "names.html", "style.css"};
    for (const MemberIndex &m : index.members()) {
        const std::size_t slash = m.path.find_last_of('/');
        const std::string base =
            displayPath(slash == std::string::npos ? m.path : m.path.substr(slash + 1));
        std::string safe;
        // Whole UTF-8 characters are kept; a high byte that starts no valid one becomes '_', as a
        // space does. Form 1.frm turns into Form_1.frm.
        for (std::size_t i = 0; i < base.size();) {
            const auto c = static_cast<unsigned char>(base[i]);
            if (c >= 0x80) {
                const std::size_t n = validUtf8At(std::string_view(base).substr(i));
                if (n > 0) {
                    safe.append(base, i, n);
                    i += n;
                    continue;
                }
            }
            safe += unreserved(c) && c != '~' ? static_cast<char>(c) : '_';
            ++i;
        }
        // A leading dot would hide the page on Unix, so .frm becomes _.frm.html.
        if (safe.empty() || safe[0] == '.')
            safe.insert(0, "_");
        auto lowered = [](std::string s) {
            for (char &c : s)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return s;
        };
        std::string name = safe + ".html";
        // insert fails while the lowered name is taken, so -2, -3 and so on are tried until one
        // goes in. Comparing lowered names keeps Main.bas and MAIN.BAS apart where the file system
        // ignores case; the page name keeps its own letters.
        for (int n = 2; !taken.insert(lowered(name)).second; ++n)
            name = safe + "-" + std::to_string(n) + ".html";
        names.push_back(std::move(name));
    }
    return names;
}

int writeSite(const ProjectIndex &index, const SiteHeading &heading, const SiteSink &sink)
{
    return SiteBuilder(index, heading, sink).run();
}

} // namespace tovrik
