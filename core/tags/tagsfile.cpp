/*
 * Turns the definitions held in a project index into tag entries and writes those as ctags or
 * etags text. collectTags has memberTags fill one list per member: names, kinds and line numbers
 * come from the index, while line prefixes and parameter lists need the source file read a second
 * time. The joined list then goes to one of the two writers. ctagsText sorts its own copy by name,
 * whereas etagsText keeps the order it is given, so it needs the entries of one file side by side
 * and collected with patterns on.
 */
#include "core/tags/tagsfile.h"

#include "core/index/parallelfor.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "core/vb/tokenizer.h"

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <system_error>

namespace tovrik {

namespace fs = std::filesystem;

// Looks the kind up in a fixed table. On false, letter and name are left as the caller set them;
// on true, name points at a string literal, so it stays valid for the whole run.
bool tagKindOf(DefKind kind, char &letter, const char *&name)
{
    struct Row
    {
        DefKind kind;
        char letter;
        const char *name;
    };
    // A kind added here also needs a place in the kinds list of ctagsText, or its tags are written
    // without a description line in the header. memberTags drops definitions whose kind has no
    // row.
    static constexpr Row rows[] = {
        {DefKind::Sub, 's', "sub"},
        {DefKind::Function, 'f', "function"},
        {DefKind::PropertyGet, 'g', "propertyget"},
        {DefKind::PropertyLet, 'l', "propertylet"},
        {DefKind::PropertySet, 'p', "propertyset"},
        {DefKind::Event, 'e', "event"},
        {DefKind::Declare, 'd', "declare"},
        {DefKind::Type, 't', "type"},
        {DefKind::Enum, 'n', "enum"},
        {DefKind::EnumMember, 'm', "enummember"},
        {DefKind::Constant, 'c', "constant"},
        {DefKind::Variable, 'v', "variable"},
        {DefKind::Control, 'o', "control"},
    };
    for (const Row &r : rows) {
        if (r.kind == kind) {
            letter = r.letter;
            name = r.name;
            return true;
        }
    }
    return false;
}

std::string tagFilePath(const std::string &path, const std::string &tagsFile)
{
    if (tagsFile.empty())
        return path;
    std::error_code ec;
    // Both paths are made absolute and normalised as text only, so neither file has to exist yet
    // and symbolic links are not followed.
    const fs::path dir = fs::absolute(fs::path(tagsFile), ec).lexically_normal().parent_path();
    if (ec)
        return path;
    const fs::path full = fs::absolute(fs::path(path), ec).lexically_normal();
    if (ec)
        return path;
    const fs::path rel = full.lexically_relative(dir);
    // With the tags file at /p/out/tags, /p/out/src/a.bas becomes src/a.bas, while /p/b.bas gives
    // ../b.bas and falls through to the cases below. The test compares a whole path component, so
    // a folder named "..x" still counts as inside. An empty result means no relative path exists,
    // for example between two drives.
    if (!rel.empty() && *rel.begin() != "..")
        return rel.string();
    if (fs::path(path).is_absolute())
        return path;
    // A relative path names the file from the working folder; the editor reads it from the
    // tags file's folder.
    const fs::path here = fs::current_path(ec).lexically_normal();
    // When the working folder is the tags file's folder, the path means the same from both and
    // stays as written. The second comparison allows for a dir that ends in a separator.
    if (!ec && (here == dir || here / "" == dir))
        return path;
    return full.string();
}

namespace {

bool hasSignature(DefKind kind)
{
    return isProcedureKind(kind) || kind == DefKind::Event;
}

/// The parenthesised parameter list after the name on the header line, over continued
/// lines; spaces collapsed, the line breaks and "_" left out.
std::string signatureFrom(LineReader &reader, Line first, std::uint32_t after, Encoding encoding)
{
    std::string out;
    std::vector<Token> tokens;
    int depth = 0;
    bool started = false;
    bool space = false;
    Line line = first;
    std::size_t from = after;
    // A list still open after 64 lines gives an empty signature, as does one that the file or an
    // uncontinued line cuts short.
    for (int lines = 0; lines < 64; ++lines) {
        tokens.clear();
        tokenizeLine(line.text, TokenState{}, tokens, charStepOf(encoding));
        bool continued = false;
        for (const Token &t : tokens) {
            // On the header line this skips everything up to the end of the name; on continued
            // lines from is 0, so every token counts.
            if (t.begin < from)
                continue;
            const std::string_view text = line.text.substr(t.begin, t.length);
            if (t.kind == TokenKind::Continuation) {
                continued = true;
                continue;
            }
            if (t.kind == TokenKind::Comment)
                break;
            if (!started) {
                if (t.kind == TokenKind::Operator && text == "(") {
                    started = true;
                    depth = 1;
                    out += '(';
                } else if (t.kind == TokenKind::Operator) {
                    return {}; // "As", "=" or the like: no list
                }
                continue;
            }
            if (t.kind == TokenKind::Whitespace) {
                space = true;
                continue;
            }
            // Whitespace is only remembered, then written as one space before the next token that
            // needs it: "( ByVal a , b )" comes out as "(ByVal a, b)". out is never empty here,
            // since it starts with the opening parenthesis.
            if (space && out.back() != '(' && text != ")" && text != ",")
                out += ' ';
            space = false;
            out += text;
            if (t.kind == TokenKind::Operator && text == "(")
                ++depth;
            // Depth keeps the inner pair of "(a() As Long, b)" from ending the list early.
            // Decoding waits until here, so the text is converted once and whole.
            if (t.kind == TokenKind::Operator && text == ")" && --depth == 0)
                return decodeToUtf8(encoding, out);
        }
        if (!continued || !reader.next(line))
            break;
        // The line break counts as a space once the list is open, so "(a," continued by "b)" gives
        // "(a, b)".
        space = started;
        from = 0;
    }
    return {};
}

} // namespace

namespace {

/// The tags of one member, with what its header lines give.
void memberTags(const MemberIndex &m, const std::string &tagsFile, bool patterns,
                std::vector<TagEntry> &tags)
{
    const std::string file = tagFilePath(m.path, tagsFile);
    const std::string scope =
        m.definitions.empty() ? std::string() : decodeToUtf8(m.encoding, m.definitions[0].name);
    // Runs parallel to tags: defs[i] is the definition behind tags[i], which differs from i once a
    // kind has been skipped. This relies on tags being empty on entry.
    std::vector<std::uint32_t> defs;
    for (std::uint32_t d = 0; d < m.definitions.size(); ++d) {
        const Definition &def = m.definitions[d];
        char letter = 0;
        const char *kindName = nullptr;
        if (!tagKindOf(def.kind, letter, kindName))
            continue;
        TagEntry &t = tags.emplace_back();
        t.name = decodeToUtf8(m.encoding, def.name);
        t.file = file;
        t.scope = scope;
        t.line = def.line;
        t.kind = def.kind;
        t.fileLocal = def.scope != DefScope::Public;
        defs.push_back(d);
    }
    // Tags already made are kept when the member had an error or cannot be read again; they just
    // lack prefix and signature.
    if (tags.empty() || m.error != 0)
        return;
    const FileBytes bytes = readWholeFile(m.path);
    if (!bytes.ok())
        return;
    // The tags of a member are in line order but for the #If twins and controls; walk
    // the file once in line order.
    std::vector<std::size_t> order(tags.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return tags[a].line < tags[b].line; });
    LineReader reader(bytes.bytes);
    Line line;
    std::uint32_t number = 0;
    bool more = true;
    for (std::size_t k = 0; k < order.size() && more; ++k) {
        TagEntry &t = tags[order[k]];
        const Definition &def = m.definitions[defs[order[k]]];
        if (!patterns && !hasSignature(def.kind))
            continue;
        // Several tags on one line reuse the line already read, because number has reached t.line.
        // The reader never goes back, hence the sorted order.
        while (number < t.line && (more = reader.next(line)))
            ++number;
        if (!more)
            break;
        // For "Sub Foo(x)" with column 4, end is 7: the prefix is "Sub Foo" and the signature
        // search starts at the parenthesis. The clamp covers a line now shorter than the index
        // recorded.
        const std::size_t end =
            std::min<std::size_t>(line.text.size(), def.column + def.name.size());
        if (patterns) {
            t.linePrefix = decodeToUtf8(m.encoding, line.text.substr(0, end));
            t.lineOffset = line.offset;
        }
        if (hasSignature(def.kind)) {
            // The list may run over continued lines: read on a copy, so the next tag
            // of the same line still finds it.
            LineReader ahead = reader;
            t.signature =
                signatureFrom(ahead, line, static_cast<std::uint32_t>(end), m.encoding);
        }
    }
}

} // namespace

std::vector<TagEntry> collectTags(const ProjectIndex &index, const std::string &tagsFile,
                                  bool patterns)
{
    const auto &members = index.members();
    // Each task writes only its own slot, so no lock is needed, and joining the slots in member
    // order gives the same result whichever task ends first.
    std::vector<std::vector<TagEntry>> each(members.size());
    // Members are read again for their header lines: in parallel, as the index reads them.
    parallelForEach(members.size(), 0, [&](std::size_t i) {
        memberTags(members[i], tagsFile, patterns, each[i]);
    });
    std::size_t total = 0;
    for (const auto &v : each)
        total += v.size();
    std::vector<TagEntry> tags;
    tags.reserve(total);
    for (auto &v : each)
        std::move(v.begin(), v.end(), std::back_inserter(tags));
    return tags;
}

std::string ctagsText(std::vector<TagEntry> tags)
{
    // Plain byte order by name, which the "sorted" header line promises to readers that search by
    // bisection.
    std::sort(tags.begin(), tags.end(), [](const TagEntry &a, const TagEntry &b) {
        if (a.name != b.name)
            return a.name < b.name;
        if (a.file != b.file)
            return a.file < b.file;
        return a.line < b.line;
    });
    std::string out;
    out.reserve(tags.size() * 96 + 2048);
    // The header lines sort before every name ('!' is below the letters and "_"), and among
    // themselves as the lines below are written.
    out += "!_TAG_FILE_ENCODING\tutf-8\t//\n"
           "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
           "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n";
    static constexpr DefKind kinds[] = {
        DefKind::Sub,         DefKind::Function,   DefKind::PropertyGet, DefKind::PropertyLet,
        DefKind::PropertySet, DefKind::Event,      DefKind::Declare,     DefKind::Type,
        DefKind::Enum,        DefKind::EnumMember, DefKind::Constant,    DefKind::Variable,
        DefKind::Control};
    std::vector<std::string> kindLines;
    for (DefKind k : kinds) {
        char letter = 0;
        const char *name = nullptr;
        tagKindOf(k, letter, name);
        kindLines.push_back(std::string("!_TAG_KIND_DESCRIPTION!VisualBasic\t") + letter + ','
                            + name + "\t/" + name + "/\n");
    }
    std::sort(kindLines.begin(), kindLines.end());
    for (const std::string &l : kindLines)
        out += l;
    out += "!_TAG_OUTPUT_MODE\tu-ctags\t/u-ctags or e-ctags/\n"
           "!_TAG_PROGRAM_NAME\ttovrik-list\t//\n";
    for (const TagEntry &t : tags) {
        char letter = 0;
        const char *kindName = nullptr;
        tagKindOf(t.kind, letter, kindName);
        const std::string number = std::to_string(t.line);
        out += t.name;
        out += '\t';
        out += t.file;
        out += '\t';
        out += number;
        out += ";\"\tkind:";
        out += kindName;
        out += "\tline:";
        out += number;
        if (!t.scope.empty()) {
            out += "\tmodule:";
            out += t.scope;
        }
        if (t.fileLocal)
            out += "\tfile:";
        if (!t.signature.empty()) {
            out += "\tsignature:";
            out += t.signature;
        }
        out += '\n';
    }
    return out;
}

std::string etagsText(const std::vector<TagEntry> &tags)
{
    std::string out;
    std::string section;
    for (std::size_t i = 0; i < tags.size();) {
        const std::string &file = tags[i].file;
        section.clear();
        for (; i < tags.size() && tags[i].file == file; ++i) {
            const TagEntry &t = tags[i];
            section += t.linePrefix;
            section += '\x7f';
            section += t.name;
            section += '\x01';
            section += std::to_string(t.line);
            section += ',';
            section += std::to_string(t.lineOffset);
            section += '\n';
        }
        out += "\x0c\n";
        out += file;
        out += ',';
        out += std::to_string(section.size());
        out += '\n';
        out += section;
    }
    return out;
}

} // namespace tovrik
