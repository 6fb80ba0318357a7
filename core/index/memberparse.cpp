/*
 * Reads the bytes of one Visual Basic module once and fills a MemberIndex with its definitions,
 * name references and procedure spans. SectionIndex tells at which byte offsets procedures begin
 * and end, while TokenReader delivers the physical lines. Their tokens are gathered into logical
 * lines, cut into statements at ":", and sorted into declarations and plain uses. Definitions and
 * references point to one another by index, because the vectors grow during the pass. Links that
 * need the whole module, such as twins and event sources, are made at the end, and last of all the
 * texts are copied into one block.
 */
#include "core/index/memberparse.h"

#include "core/source/modulename.h"
#include "core/source/sectionindex.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace tovrik {
namespace {

// A token with its own line number, because the tokens of one logical line may come from several
// physical lines.
struct Tok
{
    TokenKind kind;
    std::string_view text;
    std::uint32_t line;
    std::uint32_t column;
};

// Compares ignoring ASCII case, but folds only the token: upper must already be in capitals, or
// nothing matches.
bool is(const Tok &t, TokenKind kind, std::string_view upper)
{
    if (t.kind != kind || t.text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (asciiUpper(t.text[i]) != upper[i])
            return false;
    }
    return true;
}
bool isKw(const Tok &t, std::string_view upper) { return is(t, TokenKind::Keyword, upper); }
bool isOp(const Tok &t, std::string_view op) { return t.kind == TokenKind::Operator && t.text == op; }

/// A name as it is looked up: without brackets or type suffix.
std::string_view bareName(std::string_view text)
{
    // Brackets are tested first and end the matter, so "[a$]" gives "a$" while "Count%" gives
    // "Count".
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        return text.substr(1, text.size() - 2);
    if (!text.empty() && std::string_view("%&!#@$").find(text.back()) != std::string_view::npos)
        return text.substr(0, text.size() - 1);
    return text;
}

// The file name without folder and last extension: "forms/Main.v2.frm" gives "Main.v2". Only "/"
// separates folders here.
std::string_view stemOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

// Holds the state of a single pass. Two pairs of vectors run in step: m_tokRef with m_toks, and
// m_branch with m.definitions. Definitions are therefore appended through addDef alone, which
// pushes to both.
class Parser
{
public:
    Parser(MemberIndex &member, CharStep step, bool headersOnly)
        : m(member), m_step(step), m_headersOnly(headersOnly)
    {
    }

    void run(std::string_view bytes);

private:
    // Definitions.
    std::uint32_t addDef(DefKind kind, DefScope scope, const Tok &t)
    {
        Definition d;
        d.name = bareName(t.text);
        d.line = d.endLine = t.line;
        d.column = t.column;
        d.kind = kind;
        d.scope = scope;
        // Parameters and locals record their procedure, which finish() later uses to keep equal
        // names of different procedures apart.
        if (kind == DefKind::Local || kind == DefKind::Parameter)
            d.procedure = m_proc;
        m.definitions.push_back(std::move(d));
        // The block number goes into the high 32 bits and the arm into the low ones. Numbers start
        // at 1, so 0 is free to mean "outside any #If". With nested blocks the innermost one
        // counts.
        m_branch.push_back(m_ifs.empty() ? 0
                                         : (std::uint64_t{m_ifs.back().first} << 32) | m_ifs.back().second);
        return static_cast<std::uint32_t>(m.definitions.size() - 1);
    }

    // Records a use of token k. Spellings that fold alike share one entry in m.names, so "Count"
    // and "count%" get the same id.
    std::uint32_t addRef(std::size_t k, std::uint32_t qualifier, std::uint8_t flags)
    {
        const Tok &t = m_toks[k];
        std::string folded = foldName(bareName(t.text), m_step);
        // The id offered is the current size of m.names, which is exactly where a new name is
        // pushed next. For a known name the offer is ignored.
        auto [it, added] = m_nameIds.try_emplace(std::move(folded),
                                                 static_cast<std::uint32_t>(m.names.size()));
        if (added)
            m.names.push_back(it->first); // a key's bytes stay put: intern() copies them
        Reference r;
        r.line = t.line;
        r.column = t.column;
        r.name = it->second;
        r.qualifier = qualifier;
        r.flags = flags;
        m.references.push_back(r);
        const auto index = static_cast<std::uint32_t>(m.references.size() - 1);
        // Lets the next name of a dotted chain find this one as its qualifier, and keeps the token
        // from being counted twice.
        m_tokRef[k] = index;
        return index;
    }

    // Inside a procedure a declaration is local, whatever scope the statement worked out for
    // module level.
    DefScope localOr(DefScope moduleScope) const
    {
        return m_proc == kNoIndex ? moduleScope : DefScope::Local;
    }
    DefKind variableKind() const { return m_proc == kNoIndex ? DefKind::Variable : DefKind::Local; }

    // Statements.
    void logicalLine();
    // b and e bound a half-open range of m_toks, here and in the methods below. first is true for
    // the opening statement of a logical line, where a line number may stand.
    void statement(std::size_t b, std::size_t e, bool first);
    void header(std::size_t i, std::size_t e);
    // Starts at "(" and returns the position after the matching ")". With define false the
    // parameter names are passed over, but names in their types and default values still count as
    // uses.
    std::size_t params(std::size_t i, std::size_t e, bool define);
    // Returns the position of the first token after the type.
    std::size_t typeChain(std::size_t i, std::size_t e, std::string_view *typeName);
    std::size_t variables(std::size_t i, std::size_t e, DefScope scope);
    std::size_t constants(std::size_t i, std::size_t e, DefScope scope);
    /// An optional "As type" of definition d, the rest up to the next ",", and past it.
    std::size_t typeThenNext(std::size_t i, std::size_t e, std::uint32_t d);
    std::size_t refsUntilComma(std::size_t i, std::size_t e);
    void refs(std::size_t i, std::size_t e);
    void reference(std::size_t k);

    void objectLine(const TokenReader &reader);
    void attribute(std::string_view text);
    void directive(std::string_view text);
    void closeProcedure(std::uint32_t lastLine);
    void finish();
    void intern();

    MemberIndex &m;
    CharStep m_step;
    bool m_headersOnly;
    // Folded name to its index in m.names.
    std::unordered_map<std::string, std::uint32_t> m_nameIds;
    std::vector<Tok> m_toks;
    // Per token of the current logical line: its reference, or kNoIndex while it has none.
    std::vector<std::uint32_t> m_tokRef;
    std::vector<std::uint64_t> m_branch; ///< per definition: the #If block and arm it lies in
    // The open #If blocks, innermost last, each as block number and arm number.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_ifs;
    std::uint32_t m_nextIf = 0;
    // The definition of the open procedure; kNoIndex means module level.
    std::uint32_t m_proc = kNoIndex;
    std::size_t m_procEnd = 0; ///< byte offset where the open procedure's section ends
    // True from the line where a section starts until its first statement has gone through
    // header().
    bool m_headerPending = false;
    enum class Block { None, Type, Enum } m_block = Block::None;
    std::uint32_t m_blockDef = kNoIndex;
    // Per open With: the reference its leading dots belong to, or kNoIndex when the object is no
    // plain chain of names.
    std::vector<std::uint32_t> m_with;
    std::vector<std::uint32_t> m_controls; ///< per object depth: the control opened there
    std::string m_formName;
    // Owned strings, since a folded name need not exist in the file's bytes.
    std::vector<std::string> m_callByName;
};

void Parser::run(std::string_view bytes)
{
    // Empties what an earlier parse left in the same object. The kind and path of the member are
    // input and stay.
    m.definitions.clear();
    m.procedures.clear();
    m.references.clear();
    m.names.clear();
    m.candidates.clear();
    m.callByName.clear();
    m.text.reset();
    m.textBytes = 0;
    const bool objectDefinition = hasObjectDefinition(m.kind);
    {
        // Definition 0 stands for the module itself. Its name is known only at the end, so
        // finish() fills it in, and the loops over definitions there start at 1.
        Tok self{TokenKind::Identifier, {}, 1, 0};
        addDef(DefKind::Member, DefScope::Public, self);
    }
    const SectionIndex sections(bytes, objectDefinition);
    std::size_t nextSection = 0;
    const auto skipToProcedures = [&] {
        while (nextSection < sections.size() && sections[nextSection].kind != SectionKind::Procedure)
            ++nextSection;
    };
    skipToProcedures();

    TokenReader reader(bytes, objectDefinition, m_step);
    std::uint32_t lineNo = 0;
    while (reader.next()) {
        lineNo = static_cast<std::uint32_t>(reader.lineNumber());
        const std::size_t offset = reader.line().offset;
        // Pending tokens are parsed before the procedure closes, or its last statement would count
        // as module-level code. The current line already lies past the end, hence lineNo - 1.
        if (m_proc != kNoIndex && offset >= m_procEnd) {
            logicalLine();
            closeProcedure(lineNo - 1);
        }
        if (nextSection < sections.size() && sections[nextSection].header == offset) {
            logicalLine();
            if (m_proc != kNoIndex)
                closeProcedure(lineNo - 1);
            const std::string_view name = sections.name(nextSection);
            // A provisional place: the name may stand on a continued line, in which case the
            // column is 0. header() puts in the line and column of the name's token when it meets
            // it.
            std::size_t column = reader.line().text.find(name);
            Tok t{TokenKind::Identifier, name, lineNo,
                  static_cast<std::uint32_t>(column == std::string_view::npos ? 0 : column)};
            m_proc = kNoIndex;
            // Entered as a public Sub for now; header() sets the real kind and scope once the
            // whole logical line is there.
            m_proc = addDef(DefKind::Sub, DefScope::Public, t);
            m_procEnd = sections[nextSection].end;
            m_headerPending = true;
            m_with.clear();
            ++nextSection;
            skipToProcedures();
        }
        // Lines of the form's object description hold no statements, so they are kept out of
        // m_toks.
        if (reader.after().objectLine) {
            objectLine(reader);
            continue;
        }
        for (const Token &t : reader.tokens()) {
            // Continuation marks are dropped like blanks, so a chain broken over two lines looks
            // the same to the parser as one written on a single line. Attributes and directives
            // are acted on at once and are no part of a statement.
            switch (t.kind) {
            case TokenKind::Whitespace:
            case TokenKind::Comment:
            case TokenKind::Continuation:
                break;
            case TokenKind::Attribute:
                attribute(reader.text(t));
                break;
            case TokenKind::Preprocessor:
                directive(reader.text(t));
                break;
            default:
                m_toks.push_back({t.kind, reader.text(t), lineNo, t.begin});
            }
        }
        if (reader.after().continued != TokenState::Continued::Code) {
            logicalLine();
            // The skip waits until the header has been parsed, since parameters may run over
            // several lines. The body then yields no locals and no references, apart from
            // statements that share the header's logical line.
            if (m_headersOnly && m_proc != kNoIndex && !m_headerPending)
                reader.passLinesBefore(m_procEnd);
        }
    }
    lineNo = static_cast<std::uint32_t>(reader.lineNumber());
    logicalLine();
    if (m_proc != kNoIndex)
        closeProcedure(lineNo);
    m.lineCount = lineNo;
    finish();
}

// Needs an open procedure, with logicalLine() called beforehand so that the last locals are in.
// Definitions are appended in order, so those of the procedure lie between it and localsEnd:
// procedure 4 with one parameter and two locals takes 5 to 7, and localsEnd is 8.
void Parser::closeProcedure(std::uint32_t lastLine)
{
    Definition &d = m.definitions[m_proc];
    d.endLine = std::max(lastLine, d.line);
    d.localsEnd = static_cast<std::uint32_t>(m.definitions.size());
    m.procedures.push_back({d.line, d.endLine, m_proc});
    m_proc = kNoIndex;
    m_headerPending = false;
    m_with.clear();
}

void Parser::logicalLine()
{
    if (m_toks.empty())
        return;
    // Starts afresh for each logical line, so qualifiers are not sought across lines; only m_with
    // carries a reference further.
    m_tokRef.assign(m_toks.size(), kNoIndex);
    std::size_t b = 0;
    bool first = true;
    // k also takes the value size(), which closes the last statement as a ":" would. For "Done: x
    // = 1" the token at 0 is skipped as a label, and then statement(2, 5, false) runs.
    for (std::size_t k = 0; k <= m_toks.size(); ++k) {
        if (k == m_toks.size() || isOp(m_toks[k], ":")) {
            // "Label:" at a line's start names a place, not a variable.
            const bool label = first && k == b + 1 && k < m_toks.size()
                               && m_toks[b].kind == TokenKind::Identifier;
            if (k > b && !label)
                statement(b, k, first);
            first = false;
            b = k + 1;
        }
    }
    m_toks.clear();
}

// The order of the tests matters: a pending header takes the statement first, then an open Type or
// Enum block, then the declarations that begin with a keyword. What is left is code, whose
// identifiers are uses.
void Parser::statement(std::size_t b, std::size_t e, bool first)
{
    std::size_t i = b;
    if (first && m_toks[i].kind == TokenKind::Number)
        ++i; // a line number
    if (i >= e)
        return;
    // Strings of a CallByName call may name any procedure: they count as uses.
    for (std::size_t k = i; k < e; ++k) {
        // Strings are taken from the call to the end of the statement, without their quotes. That
        // covers later CallByName calls in the same statement as well, so the search may stop at
        // the first.
        if (is(m_toks[k], TokenKind::Identifier, "CALLBYNAME")) {
            for (std::size_t s = k; s < e; ++s) {
                if (m_toks[s].kind == TokenKind::String && m_toks[s].text.size() >= 2)
                    m_callByName.push_back(
                        foldName(m_toks[s].text.substr(1, m_toks[s].text.size() - 2), m_step));
            }
            break;
        }
    }
    if (m_headerPending) {
        m_headerPending = false;
        header(i, e);
        return;
    }
    const Tok &t = m_toks[i];
    // The block stays open over several logical lines until a statement that starts with End.
    // Members take the scope of their block and point to it through container.
    if (m_block != Block::None) {
        if (isKw(t, "END")) {
            m_block = Block::None;
            return;
        }
        if (t.kind != TokenKind::Identifier) {
            refs(i, e);
            return;
        }
        const bool type = m_block == Block::Type;
        const std::uint32_t d =
            addDef(type ? DefKind::TypeMember : DefKind::EnumMember,
                   m.definitions[m_blockDef].scope, t);
        m.definitions[d].container = m_blockDef;
        std::size_t k = i + 1;
        if (type) {
            if (k < e && isOp(m_toks[k], "(")) {
                while (k < e && !isOp(m_toks[k], ")"))
                    reference(k++);
            }
            if (k < e && isKw(m_toks[k], "AS"))
                k = typeChain(k + 1, e, &m.definitions[d].typeName);
        }
        // Takes in the names of an Enum member's value, such as kBase in "kFirst = kBase + 1".
        refs(k, e);
        return;
    }
    if (t.kind == TokenKind::Keyword) {
        const bool moduleLevel = m_proc == kNoIndex;
        std::size_t k = i;
        DefScope scope = DefScope::Module;
        bool scoped = false;
        if (isKw(t, "PUBLIC") || isKw(t, "GLOBAL") || isKw(t, "FRIEND")) {
            scope = DefScope::Public;
            scoped = true;
        } else if (isKw(t, "PRIVATE") || isKw(t, "DIM") || isKw(t, "STATIC")) {
            scoped = true;
        }
        // The scope word is stepped over only when there is one; otherwise the first keyword
        // itself decides, as in a bare "Const" or "Type".
        if (scoped)
            ++k;
        if (k >= e)
            return;
        const Tok &w = m_toks[k];
        if (isKw(w, "SUB") || isKw(w, "FUNCTION") || isKw(w, "PROPERTY") || isKw(w, "STATIC")) {
            refs(k + 1, e); // a header the section index does not take: its code is no procedure
            return;
        }
        if (isKw(w, "CONST")) {
            constants(k + 1, e, localOr(scoped ? scope : DefScope::Module));
            return;
        }
        // Without a scope word a Type or Enum is public. A name must follow, because the members
        // are attached to the definition made here.
        if (moduleLevel && (isKw(w, "TYPE") || isKw(w, "ENUM")) && k + 1 < e
            && m_toks[k + 1].kind == TokenKind::Identifier) {
            m_blockDef = addDef(isKw(w, "TYPE") ? DefKind::Type : DefKind::Enum,
                                scoped ? scope : DefScope::Public, m_toks[k + 1]);
            m_block = isKw(w, "TYPE") ? Block::Type : Block::Enum;
            return;
        }
        if (moduleLevel && (isKw(w, "DECLARE") || isKw(w, "EVENT"))) {
            const bool declare = isKw(w, "DECLARE");
            std::size_t n = k + 1;
            if (declare && n < e && (isKw(m_toks[n], "SUB") || isKw(m_toks[n], "FUNCTION")))
                ++n;
            // With no name there is nothing to define, and the statement is dropped.
            if (n >= e || m_toks[n].kind != TokenKind::Identifier)
                return;
            const std::uint32_t d = addDef(declare ? DefKind::Declare : DefKind::Event,
                                           scoped ? scope : DefScope::Public, m_toks[n]);
            ++n;
            while (n < e && !isOp(m_toks[n], "("))
                ++n; // Lib "x" Alias "y"
            // The parameters of a Declare or Event have no body that could use them, so they
            // become no definitions.
            if (n < e)
                n = params(n, e, false);
            if (n < e && isKw(m_toks[n], "AS"))
                n = typeChain(n + 1, e, &m.definitions[d].typeName);
            refs(n, e);
            return;
        }
        // A scope word that introduced none of the forms above starts a list of variables, as in
        // "Dim a, b As Long".
        if (scoped) {
            variables(k, e, localOr(scope));
            return;
        }
        if (isKw(t, "WITH")) {
            // Must come before m_tokRef is read below, because this call fills it.
            refs(i + 1, e);
            bool chain = e > i + 1;
            for (std::size_t n = i + 1; n < e; ++n) {
                // A plain chain has names at odd distances from With and dots at even ones. "With
                // a.b.c" spans 6 tokens and pushes the reference of c; "With f(1)" breaks the
                // pattern and pushes kNoIndex. Something is pushed in either case, so that End
                // With removes the right entry.
                const bool name = (n - i) % 2 == 1;
                if (name ? m_toks[n].kind != TokenKind::Identifier : !isOp(m_toks[n], "."))
                    chain = false;
            }
            m_with.push_back(chain && (e - i) % 2 == 0 ? m_tokRef[e - 1] : kNoIndex);
            return;
        }
        if (isKw(t, "END") && i + 1 < e && isKw(m_toks[i + 1], "WITH")) {
            if (!m_with.empty())
                m_with.pop_back();
            return;
        }
        if (isKw(t, "OPTION") || (t.text.size() > 3 && UCase(t.text.substr(0, 3)) == "DEF"))
            return; // Option Explicit, DefInt A-Z: no names
    }
    refs(i, e);
}

// Refines the definition that run() entered for the procedure, then reads parameters and return
// type.
void Parser::header(std::size_t i, std::size_t e)
{
    Definition *d = &m.definitions[m_proc];
    DefScope scope = DefScope::Public;
    while (i < e && m_toks[i].kind == TokenKind::Keyword) {
        const Tok &t = m_toks[i];
        // Private narrows the scope to the module; Friend, Public and no word at all leave it
        // public.
        if (isKw(t, "PRIVATE"))
            scope = DefScope::Module;
        if (isKw(t, "SUB") || isKw(t, "FUNCTION")) {
            d->kind = isKw(t, "SUB") ? DefKind::Sub : DefKind::Function;
            ++i;
            break;
        }
        if (isKw(t, "PROPERTY")) {
            ++i;
            if (i < e) {
                const Tok &g = m_toks[i];
                d->kind = isKw(g, "LET") ? DefKind::PropertyLet
                          : isKw(g, "SET") ? DefKind::PropertySet
                                           : DefKind::PropertyGet;
                ++i;
            }
            break;
        }
        ++i;
    }
    d->scope = scope;
    // When the name is not an identifier token, the name and place given by run() remain.
    if (i < e && m_toks[i].kind == TokenKind::Identifier) {
        // The list's name of a property holds its Get, Let or Set: the code's does not.
        d->name = bareName(m_toks[i].text);
        d->line = m_toks[i].line;
        d->column = m_toks[i].column;
        ++i;
    }
    if (i < e && isOp(m_toks[i], "("))
        i = params(i, e, true);
    // params() has added definitions, which may have moved the vector, so the old pointer must not
    // be used any more.
    d = &m.definitions[m_proc];
    if (i < e && isKw(m_toks[i], "AS"))
        i = typeChain(i + 1, e, &m.definitions[m_proc].typeName);
    refs(i, e);
}

// For "(ByVal n As Long, Optional s As String = kNone)" this defines n and s and records a use of
// kNone. Each round consumes at least one token or returns, so malformed lists end too.
std::size_t Parser::params(std::size_t i, std::size_t e, bool define)
{
    ++i; // "("
    while (i < e) {
        while (i < e && (isKw(m_toks[i], "OPTIONAL") || isKw(m_toks[i], "BYVAL")
                         || isKw(m_toks[i], "BYREF") || isKw(m_toks[i], "PARAMARRAY")))
            ++i;
        if (i >= e)
            break;
        if (isOp(m_toks[i], ")"))
            return i + 1;
        std::uint32_t d = kNoIndex;
        if (m_toks[i].kind == TokenKind::Identifier) {
            if (define)
                d = addDef(DefKind::Parameter, DefScope::Local, m_toks[i]);
            ++i;
        }
        // The empty parentheses of an array parameter are stepped over, so that the As after them
        // is seen.
        if (i + 1 < e && isOp(m_toks[i], "(") && isOp(m_toks[i + 1], ")"))
            i += 2;
        if (i < e && isKw(m_toks[i], "AS")) {
            std::string_view type;
            i = typeChain(i + 1, e, &type);
            if (d != kNoIndex)
                m.definitions[d].typeName = type;
        }
        // A default value, up to the next "," or the closing ")".
        int depth = 0;
        while (i < e) {
            const Tok &t = m_toks[i];
            // Commas and parentheses inside a nested pair belong to the default value. The closing
            // ")" is left for the top of the outer loop, which returns past it.
            if (depth == 0 && (isOp(t, ",") || isOp(t, ")")))
                break;
            if (isOp(t, "("))
                ++depth;
            else if (isOp(t, ")"))
                --depth;
            else
                reference(i);
            ++i;
        }
        if (i < e && isOp(m_toks[i], ","))
            ++i;
    }
    return i;
}

// Reads "New Lib.Item" as the type "Lib.Item", with Item qualified by Lib. Built-in types are
// keywords and give no reference. Only references are added here, not definitions, so callers may
// pass a pointer into m.definitions.
std::size_t Parser::typeChain(std::size_t i, std::size_t e, std::string_view *typeName)
{
    if (i < e && isKw(m_toks[i], "NEW"))
        ++i;
    const std::size_t from = i;
    while (i < e && (m_toks[i].kind == TokenKind::Identifier || m_toks[i].kind == TokenKind::Keyword)) {
        if (m_toks[i].kind == TokenKind::Identifier)
            reference(i);
        ++i;
        // Goes on only over a dot followed by a name. In "String * kLen" the "* kLen" is left to
        // the caller, which records the use of kLen.
        if (i + 1 < e && isOp(m_toks[i], ".") && m_toks[i + 1].kind == TokenKind::Identifier)
            ++i;
        else
            break;
    }
    if (typeName && i > from) {
        const Tok &a = m_toks[from];
        const Tok &z = m_toks[i - 1];
        // On one line, a single view from the first token to the last covers the whole chain.
        // Across lines that view would include the continuation mark and the line break, so just
        // the last part is kept.
        if (a.line == z.line)
            *typeName = std::string_view(a.text.data(),
                                         static_cast<std::size_t>(z.text.data() + z.text.size()
                                                                  - a.text.data()));
        else
            *typeName = z.text;
    }
    return i;
}

std::size_t Parser::variables(std::size_t i, std::size_t e, DefScope scope)
{
    while (i < e) {
        // WithEvents holds for one variable, not for the rest of the list.
        bool withEvents = false;
        if (isKw(m_toks[i], "WITHEVENTS")) {
            withEvents = true;
            ++i;
        }
        if (i >= e || m_toks[i].kind != TokenKind::Identifier) {
            refs(i, e);
            return e;
        }
        const std::uint32_t d = addDef(variableKind(), scope, m_toks[i]);
        m.definitions[d].withEvents = withEvents;
        ++i;
        // The bounds are passed with their depth counted, so "a(Max(1, n)) As Long" ends at the
        // outer ")" and the As is next. Names in the bounds are uses.
        if (i < e && isOp(m_toks[i], "(")) {
            int depth = 0;
            for (; i < e; ++i) {
                if (isOp(m_toks[i], "("))
                    ++depth;
                else if (isOp(m_toks[i], ")")) {
                    if (--depth == 0) {
                        ++i;
                        break;
                    }
                } else {
                    reference(i);
                }
            }
        }
        i = typeThenNext(i, e, d);
    }
    return e;
}

// Reads "kA = 1, kB = kA + 1" as two definitions and one use of kA. Within a procedure a constant
// is filed as a local.
std::size_t Parser::constants(std::size_t i, std::size_t e, DefScope scope)
{
    while (i < e) {
        if (m_toks[i].kind != TokenKind::Identifier) {
            refs(i, e);
            return e;
        }
        const std::uint32_t d =
            addDef(m_proc == kNoIndex ? DefKind::Constant : DefKind::Local, scope, m_toks[i]);
        ++i;
        i = typeThenNext(i, e, d);
    }
    return e;
}

std::size_t Parser::typeThenNext(std::size_t i, std::size_t e, std::uint32_t d)
{
    if (i < e && isKw(m_toks[i], "AS"))
        i = typeChain(i + 1, e, &m.definitions[d].typeName);
    // Steps past the comma when one was found, so the caller's loop starts on the next name;
    // without one the result is e and the loop ends.
    i = refsUntilComma(i, e);
    return i < e ? i + 1 : i;
}

std::size_t Parser::refsUntilComma(std::size_t i, std::size_t e)
{
    int depth = 0;
    std::size_t k = i;
    for (; k < e; ++k) {
        if (isOp(m_toks[k], "("))
            ++depth;
        else if (isOp(m_toks[k], ")"))
            --depth;
        else if (depth <= 0 && isOp(m_toks[k], ","))
            break;
    }
    refs(i, k);
    return k;
}

void Parser::refs(std::size_t i, std::size_t e)
{
    for (std::size_t k = i; k < e; ++k) {
        if (m_toks[k].kind == TokenKind::Identifier)
            reference(k);
    }
}

// Must be called from left to right: in "a.b.c", b looks up the reference of a, and c that of b. A
// token that already has its reference is left alone, so overlapping ranges do no harm.
void Parser::reference(std::size_t k)
{
    if (m_toks[k].kind != TokenKind::Identifier || m_tokRef[k] != kNoIndex)
        return;
    const Tok *prev = k > 0 ? &m_toks[k - 1] : nullptr;
    if (prev && isOp(*prev, "!"))
        return; // a collection key, not a name
    if (k + 1 < m_toks.size() && isOp(m_toks[k + 1], ":="))
        return; // a named argument
    std::uint32_t qualifier = kNoIndex;
    std::uint8_t flags = 0;
    // What stands before the dot decides. A recorded name becomes the qualifier, Me sets kRefMe,
    // and a call result such as "f(1).x" is opaque. Anything else, as in "y = .x", is a leading
    // dot that belongs to the innermost With, if that one has a known reference.
    if (prev && isOp(*prev, ".")) {
        const Tok *before = k > 1 ? &m_toks[k - 2] : nullptr;
        if (before && before->kind == TokenKind::Identifier && m_tokRef[k - 2] != kNoIndex)
            qualifier = m_tokRef[k - 2];
        else if (before && isKw(*before, "ME"))
            flags = kRefMe;
        else if (before && (before->kind == TokenKind::Identifier || isOp(*before, ")")
                            || before->kind == TokenKind::String))
            flags = kRefOpaque;
        else {
            flags = kRefLeadingDot;
            qualifier = m_with.empty() ? kNoIndex : m_with.back();
        }
    }
    addRef(k, qualifier, flags);
}

// Follows the nested Begin blocks of a form. The depth is the one before this line, so the form
// itself is at 0, its controls start at 1, and their properties are read one deeper.
void Parser::objectLine(const TokenReader &reader)
{
    std::vector<const Token *> sig;
    for (const Token &t : reader.tokens()) {
        if (t.kind != TokenKind::Whitespace)
            sig.push_back(&t);
    }
    if (sig.empty())
        return;
    const std::size_t depth = reader.before().objectDepth;
    const std::string_view first = reader.text(*sig.front());
    const Tok firstTok{sig.front()->kind, first, 0, 0};
    if (is(firstTok, TokenKind::Keyword, "BEGIN")) {
        const Token *last = sig.back();
        // Cuts off the controls of deeper blocks already left and clears this level, so that a
        // Begin without a usable name does not inherit its predecessor's control.
        m_controls.resize(depth + 1, kNoIndex);
        m_controls[depth] = kNoIndex;
        if (last->kind != TokenKind::Identifier || sig.size() < 3)
            return;
        const Tok name{TokenKind::Identifier, reader.text(*last),
                       static_cast<std::uint32_t>(reader.lineNumber()), last->begin};
        // The outermost object is the form, not a control; its name serves finish() when no
        // attribute gave one.
        if (depth == 0) {
            m_formName.assign(name.text);
            return;
        }
        const std::string folded = foldName(bareName(name.text), m_step);
        // Elements of a control array repeat one name. They share the first element's definition,
        // which keeps its line and type.
        for (std::uint32_t d = 0; d < m.definitions.size(); ++d) {
            Definition &c = m.definitions[d];
            if (c.kind == DefKind::Control && foldsTo(c.name, folded, m_step)) {
                c.controlArray = true; // another element of the array
                m_controls[depth] = d;
                return;
            }
        }
        const std::uint32_t d = addDef(DefKind::Control, DefScope::Public, name);
        const std::string_view line = reader.line().text;
        // The type is the text from the second token through the last but one: "Begin VB.TextBox
        // txtName" gives "VB.TextBox".
        const std::size_t typeFrom = sig[1]->begin;
        m.definitions[d].typeName = line.substr(
            typeFrom, sig[sig.size() - 2]->begin + sig[sig.size() - 2]->length - typeFrom);
        m_controls[depth] = d;
    } else if (is(firstTok, TokenKind::Keyword, "BEGINPROPERTY")) {
        // A property block takes a level too. Its empty entry keeps an Index inside it from being
        // credited to the control around it.
        m_controls.resize(depth + 1, kNoIndex);
        m_controls[depth] = kNoIndex;
    } else if (is(firstTok, TokenKind::Identifier, "INDEX") && depth >= 1
               && depth - 1 < m_controls.size() && m_controls[depth - 1] != kNoIndex) {
        // The owner was opened one level up. An Index marks an array even when the form holds a
        // single element of it.
        m.definitions[m_controls[depth - 1]].controlArray = true;
    }
}

void Parser::attribute(std::string_view text)
{
    if (const auto name = moduleNameOfAttribute(text))
        m.name.assign(*name);
}

// Keeps m_ifs current while lines are read, so that addDef can note the arm. After "#If" the arm
// is 0, and each "#ElseIf" or "#Else" adds 1. Blanks after "#" are allowed, and other directives
// change nothing.
void Parser::directive(std::string_view text)
{
    std::size_t i = 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::string word = UCase(text.substr(i, 6));
    if (startsWith(word, "ELSEIF") || startsWith(word, "ELSE")) {
        if (!m_ifs.empty())
            ++m_ifs.back().second;
    } else if (startsWith(word, "IF")) {
        m_ifs.emplace_back(++m_nextIf, 0);
    } else if (startsWith(word, "END")) {
        if (!m_ifs.empty())
            m_ifs.pop_back();
    }
}

void Parser::finish()
{
    // A name set from an attribute comes first, then that of the outermost form object, then the
    // stem of the path.
    if (m.name.empty())
        m.name = !m_formName.empty() ? m_formName : std::string(stemOf(m.path));
    m.definitions[0].name = m.name;

    // A property's Get, Let and Set are one name: twins, the first one leading.
    std::unordered_map<std::string, std::uint32_t> properties;
    // Procedures are listed in file order, so with a Get before a Let, the Let's twin is the Get,
    // which has none itself.
    for (const ProcedureSpan &p : m.procedures) {
        Definition &def = m.definitions[p.definition];
        if (def.kind != DefKind::PropertyGet && def.kind != DefKind::PropertyLet
            && def.kind != DefKind::PropertySet)
            continue;
        const auto [it, added] = properties.try_emplace(foldName(def.name, m_step), p.definition);
        if (!added)
            def.twin = it->second;
    }
    // Twins: one name twice in one scope, in different arms of one #If block.
    std::unordered_map<std::string, std::uint32_t> seen;
    for (std::uint32_t d = 1; d < m.definitions.size(); ++d) {
        Definition &def = m.definitions[d];
        if (m_branch[d] == 0 || def.kind == DefKind::Control || def.twin != kNoIndex)
            continue;
        std::string key = foldName(def.name, m_step);
        // The zero character keeps name and procedure number apart; without it "a1" in 2 and "a"
        // in 12 would give the same key.
        key += '\0';
        key += std::to_string(def.procedure);
        const auto [it, added] = seen.try_emplace(std::move(key), d);
        if (added)
            continue;
        const std::uint32_t leader = it->second;
        // Equal high halves mean the same #If block, and different values then mean different
        // arms. The same name twice in one arm is no twin.
        if ((m_branch[leader] >> 32) == (m_branch[d] >> 32) && m_branch[leader] != m_branch[d])
            def.twin = leader;
    }

    // Event procedures: the control or WithEvents variable before the last "_".
    std::unordered_map<std::string, std::uint32_t> sources;
    for (std::uint32_t d = 1; d < m.definitions.size(); ++d) {
        const Definition &def = m.definitions[d];
        // WithEvents variables count at module level only. When names collide, emplace keeps the
        // earlier definition.
        if (def.kind == DefKind::Control || (def.withEvents && def.procedure == kNoIndex))
            sources.emplace(foldName(def.name, m_step), d);
    }
    static constexpr std::string_view kOwn[] = {"FORM_", "MDIFORM_", "CLASS_", "USERCONTROL_",
                                                "USERDOCUMENT_", "PROPERTYPAGE_"};
    for (const ProcedureSpan &p : m.procedures) {
        Definition &def = m.definitions[p.definition];
        const std::string folded = foldName(def.name, m_step);
        for (std::string_view own : kOwn) {
            if (startsWith(folded, own))
                def.ownEvent = true;
        }
        // The last "_" is used because control names may hold one: "my_btn_Click" looks for
        // "my_btn". For a procedure, container thus means the source of its event.
        const std::size_t bar = folded.rfind('_');
        if (bar != std::string::npos && bar > 0) {
            const auto it = sources.find(folded.substr(0, bar));
            if (it != sources.end())
                def.container = it->second;
        }
    }
    intern();
}

// Runs last and in two passes, first adding up the sizes and then copying. The block cannot grow,
// as the views would dangle, so both passes must cover the same texts.
void Parser::intern()
{
    // Until here the texts point into the file's bytes and the parser's own strings.
    std::size_t total = 0;
    for (const Definition &d : m.definitions)
        total += d.name.size() + d.typeName.size();
    for (const std::string_view n : m.names)
        total += n.size();
    for (const std::string &s : m_callByName)
        total += s.size();
    std::shared_ptr<char[]> block(new char[std::max<std::size_t>(total, 1)]);
    char *at = block.get();
    const auto keep = [&at](std::string_view &text) {
        // An empty view may still point into the file's bytes, so it is reset rather than kept.
        if (text.empty()) {
            text = {};
            return;
        }
        std::copy(text.begin(), text.end(), at);
        text = std::string_view(at, text.size());
        at += text.size();
    };
    for (Definition &d : m.definitions) {
        keep(d.name);
        keep(d.typeName);
    }
    for (std::string_view &n : m.names)
        keep(n);
    m.callByName.reserve(m_callByName.size());
    for (const std::string &s : m_callByName) {
        std::string_view v = s;
        keep(v);
        m.callByName.push_back(v);
    }
    // Moving the owner leaves the characters where they are, so the views stay valid for as long
    // as the block is held.
    m.text = std::move(block);
    m.textBytes = total;
    m.definitions.shrink_to_fit();
    m.references.shrink_to_fit();
    m.procedures.shrink_to_fit();
    m.names.shrink_to_fit();
}

} // namespace

// The member's kind and path must be set before the call. The bytes need to last only until it
// returns, because intern() copies the texts that are kept.
void parseMember(MemberIndex &member, std::string_view bytes, CharStep step, bool headersOnly)
{
    Parser(member, step, headersOnly).run(bytes);
}

} // namespace tovrik
