/*
 * Carries the index subcommands from their operands to their printed answer. A check splits the
 * operands into a name and targets; the run then makes an index with runIndex, fills it with one
 * of the load functions, looks the name up and prints lines or JSON. Source text stays in each
 * member's own encoding inside the index, so typed names are encoded on the way in and everything
 * shown is decoded on the way out. Loading has to come before lookUp, which sees just the members
 * the index holds.
 */
#include "cli/indexcmd.h"

#include "cli/output.h"

#include "core/programstate.h"
#include "core/settings/encodingsettings.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/textfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <ostream>

namespace tovrik {

// Ascii goes the CP932 way here, in typedToIndex and in typedInMembers. The three have to agree,
// or a typed name would be compared with bytes decoded by another rule.
void appendIndexText(std::string &out, std::string_view bytes, Encoding encoding)
{
    if (encoding == Encoding::Cp932 || encoding == Encoding::Ascii)
        appendCp932AsUtf8(out, bytes);
    else
        appendDecodedUtf8(out, encoding, bytes);
}

std::string indexText(std::string_view bytes, Encoding encoding)
{
    std::string out;
    appendIndexText(out, bytes, encoding);
    return out;
}

// Encodes the typed name and decodes it again; only an exact round trip counts. A letter that
// CP932 has no code for does not come back the same, so the result is false. bytes is overwritten
// in either case and is of use only on true.
bool typedToIndex(std::string_view typed, std::string &bytes, Encoding encoding)
{
    bytes = encoding == Encoding::Cp932 || encoding == Encoding::Ascii
                ? utf8ToCp932(typed)
                : encodeFromUtf8(encoding, typed);
    return indexText(bytes, encoding) == typed;
}

// Gives at most one spelling for each encoding found among the members. With an Ascii, a CP932 and
// a UTF-8 member there are two candidates, since the first two share one. An encoding that cannot
// hold the name adds no entry.
std::vector<std::pair<Encoding, std::string>> typedInMembers(const ProjectIndex &index,
                                                             std::string_view typed)
{
    std::vector<std::pair<Encoding, std::string>> out;
    std::vector<Encoding> seen;
    for (const MemberIndex &m : index.members()) {
        // Ascii members are read as CP932.
        const Encoding e = m.encoding == Encoding::Ascii ? Encoding::Cp932 : m.encoding;
        if (std::find(seen.begin(), seen.end(), e) != seen.end())
            continue;
        // Noted before the conversion is tried, so an encoding that fails is not tried again for
        // the next member.
        seen.push_back(e);
        std::string bytes;
        if (typedToIndex(typed, bytes, e))
            out.emplace_back(e, std::move(bytes));
    }
    return out;
}

// One index is kept at a time. Each call deletes the one before, so a reference from an earlier
// call must not be used after the next.
ProjectIndex &runIndex(const IndexInvocation &inv, Reporter &reporter)
{
    static ProjectIndex *kept = nullptr;
    delete kept;
    // Cleared at once: if loading the settings or building the new index throws, the next call
    // does not delete the old one again.
    kept = nullptr;
    ProgramState state;
    loadListerSettings(state, std::nullopt, reporter, inv.encoding);
    kept = new ProjectIndex(indexReadingAs(state.SettingsPath, state.SourceEncoding, inv.encoding));
    return *kept;
}

// A target that fails is reported and the rest are still added; the result is false if any failed.
// This only registers targets, and the load functions below do the building.
bool addTargets(ProjectIndex &index, const std::vector<std::string> &targets, Reporter &reporter)
{
    bool ok = true;
    std::vector<std::string> files;
    for (const std::string &t : targets) {
        struct stat st {};
        if (::stat(t.c_str(), &st) != 0) {
            reportReaderError(reporter, errorFromErrno(errno), t);
            ok = false;
        } else if (S_ISREG(st.st_mode) && !isSourceKind(fileKindOfPath(t))) {
            ok = index.addTarget(t, reporter) && ok; // a project or a group
        } else if (S_ISREG(st.st_mode)) {
            // Single source files are gathered and added in one call after the loop, so they
            // follow the projects and folders whatever their place on the command line.
            files.push_back(t);
        } else {
            // The call stands left of the && so that it runs even after an earlier target failed.
            ok = index.addTarget(t, reporter) && ok;
        }
    }
    if (!files.empty())
        index.addFiles(files);
    return ok;
}

// Used before the members are read, when their encodings are not known yet, so it tries each
// encoding that can be chosen. Equal spellings are merged: a plain name such as Main has the same
// bytes in CP932 and UTF-8 and gives one entry for the two.
std::vector<std::string> typedInEveryEncoding(std::string_view typed)
{
    std::vector<std::string> out;
    for (const EncodingNames &n : choosableEncodings()) {
        std::string bytes;
        if (typedToIndex(typed, bytes, n.encoding)
            && std::find(out.begin(), out.end(), bytes) == out.end())
            out.push_back(std::move(bytes));
    }
    return out;
}

namespace {

/// The members' read errors, reported; false when there was any.
bool membersRead(const ProjectIndex &index, Reporter &reporter)
{
    bool ok = true;
    for (const MemberIndex &m : index.members()) {
        if (m.error != 0) {
            reportReaderError(reporter, m.error, m.path);
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool loadTargets(ProjectIndex &index, const std::vector<std::string> &targets, Reporter &reporter)
{
    const bool ok = addTargets(index, targets, reporter);
    index.build();
    // membersRead comes first because the && would otherwise skip it, and the members' errors
    // would go unreported whenever a target had failed.
    return membersRead(index, reporter) && ok;
}

// The variant for commands that ask about one name: in place of a full build, the members are read
// with that name's possible spellings and then the lookups are built.
bool loadTargetsFor(ProjectIndex &index, const std::vector<std::string> &targets,
                    Reporter &reporter, const std::string &name)
{
    const bool ok = addTargets(index, targets, reporter);
    // The spellings have to be bytes, not the typed UTF-8, because they are meant for source text
    // in the members' own encodings.
    index.readMembersFor(typedInEveryEncoding(name));
    index.buildLookups();
    return membersRead(index, reporter) && ok;
}

// These words are part of the printed lines and the JSON, so changing one changes the output
// format. There is no default case, which lets a compiler warn when a new kind has no word; the
// "?" is for values outside the enum.
const char *kindName(DefKind kind)
{
    switch (kind) {
    case DefKind::Member: return "member";
    case DefKind::Sub: return "sub";
    case DefKind::Function: return "function";
    case DefKind::PropertyGet: return "property-get";
    case DefKind::PropertyLet: return "property-let";
    case DefKind::PropertySet: return "property-set";
    case DefKind::Variable: return "variable";
    case DefKind::Constant: return "constant";
    case DefKind::Type: return "type";
    case DefKind::TypeMember: return "type-member";
    case DefKind::Enum: return "enum";
    case DefKind::EnumMember: return "enum-member";
    case DefKind::Declare: return "declare";
    case DefKind::Event: return "event";
    case DefKind::Control: return "control";
    case DefKind::Parameter: return "parameter";
    case DefKind::Local: return "local";
    }
    return "?";
}

const char *resolutionName(Resolution resolution)
{
    switch (resolution) {
    case Resolution::Resolved: return "resolved";
    case Resolution::Ambiguous: return "ambiguous";
    case Resolution::Unresolved: return "unresolved";
    }
    return "?";
}

namespace {

const char *scopeName(DefScope scope)
{
    switch (scope) {
    case DefScope::Local: return "local";
    case DefScope::Module: return "module";
    case DefScope::Public: return "public";
    }
    return "?";
}

/// The UTF-8 length of the first column bytes of line: where a hit starts in what is shown.
std::size_t shownColumn(std::string_view line, std::uint32_t column, Encoding encoding)
{
    // The column is clamped to the line, since substr throws when it starts too far and a line
    // that could not be read is empty. Column 4 after two CP932 kana becomes 6.
    return indexText(line.substr(0, std::min<std::size_t>(column, line.size())), encoding).size();
}

} // namespace

// For a parameter or local the name is built by recursion: total in Main of Module1 becomes
// "Module1.Main/total".
std::string displayName(const ProjectIndex &index, DefId id)
{
    const Definition &d = index.definition(id);
    std::string out;
    if (d.procedure != kNoIndex) {
        // A parameter or local: its procedure's name before it.
        const std::uint32_t m = index.memberOf(id);
        // d.procedure counts within its member, so it is turned into an index-wide id before the
        // recursive call.
        out = displayName(index, index.globalId(m, d.procedure)) + "/";
        appendIndexText(out, d.name, index.members()[m].encoding);
        return out;
    }
    return indexText(index.qualifiedName(id), index.members()[index.memberOf(id)].encoding);
}

// kNoIndex stands for module level and gives an empty string, which leaves the procedure field of
// a line empty.
std::string procedureName(const ProjectIndex &index, DefId procedure)
{
    return procedure == kNoIndex
               ? std::string()
               : indexText(index.definition(procedure).name,
                           index.members()[index.memberOf(procedure)].encoding);
}

// Reads a member's file on first demand and keeps its lines, so many hits in one file cost one
// read. Lines count from 1.
std::string_view MemberLines::bytes(std::uint32_t member, std::uint32_t line)
{
    if (m_members.size() < m_index.members().size())
        m_members.resize(m_index.members().size());
    Text &t = m_members[member];
    if (!t.read) {
        // Set before the read, so a file that cannot be opened is not tried again; it simply has
        // no lines.
        t.read = true;
        const FileBytes bytes = readWholeFile(m_index.members()[member].path);
        if (bytes.ok()) {
            // The index reads a UTF-8 file after its byte-order mark: so do its columns.
            t.bytes.assign(m_index.members()[member].encoding == Encoding::Utf8
                               ? withoutByteOrderMark(bytes.bytes)
                               : std::string_view(bytes.bytes));
            LineReader reader(t.bytes);
            for (Line l; reader.next(l);)
                t.lines.push_back(l.text);
        }
    }
    if (line == 0 || line > t.lines.size())
        return {};
    return t.lines[line - 1];
}

std::string MemberLines::text(std::uint32_t member, std::uint32_t line)
{
    return indexText(bytes(member, line), m_index.members()[member].encoding);
}

nlohmann::json definitionJson(const ProjectIndex &index, DefId id)
{
    const Definition &d = index.definition(id);
    nlohmann::json out{{"name", displayName(index, id)},
                       {"kind", kindName(d.kind)},
                       {"scope", scopeName(d.scope)},
                       {"line", d.line},
                       {"column", d.column}};
    addPathFields(out, index.members()[index.memberOf(id)].path);
    return out;
}

// The line is fetched twice, decoded for the text and raw for the column, and both come from the
// same MemberLines. If it cannot be read, the text is empty and the column 0.
nlohmann::json referenceJson(const ProjectIndex &index, const ReferenceHit &hit, MemberLines &lines)
{
    const MemberIndex &m = index.members()[hit.member];
    const std::string text = lines.text(hit.member, hit.line);
    // The column counts the bytes of the UTF-8 text shown beside it.
    nlohmann::json out{{"line", hit.line},
                       {"column", shownColumn(lines.bytes(hit.member, hit.line), hit.column,
                                              m.encoding)},
                       {"procedure", procedureName(index, hit.procedure)},
                       {"resolution", resolutionName(hit.resolution)},
                       {"text", text}};
    addPathFields(out, m.path);
    return out;
}

std::string definitionLine(const ProjectIndex &index, DefId id)
{
    const Definition &d = index.definition(id);
    return displayPath(index.members()[index.memberOf(id)].path) + ":" + std::to_string(d.line)
           + ":" + displayName(index, id) + ":" + kindName(d.kind);
}

// The source text comes last because it may hold colons itself; a reader can split off the fields
// before it.
std::string referenceLine(const ProjectIndex &index, const ReferenceHit &hit, MemberLines &lines)
{
    return displayPath(index.members()[hit.member].path) + ":" + std::to_string(hit.line) + ":"
           + procedureName(index, hit.procedure) + ":" + resolutionName(hit.resolution) + ":"
           + lines.text(hit.member, hit.line);
}

// Joins one command's run to the shared parsing. nameOperand is null for a command without a name,
// and then all operands are targets.
CLI::App *addIndexSubcommand(CLI::App &parent, std::vector<Subcommand> &commands,
                             const std::string &name, const std::string &description,
                             const char *usage, const char *nameOperand,
                             std::shared_ptr<IndexInvocation> inv, IndexRun run)
{
    // The check captures this element by reference, so commands must not reallocate between here
    // and the check.
    Subcommand &sub = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, sub, name, description);
    app->add_flag("--json", inv->json);
    app->add_flag("--help,-h", inv->help);
    sub.check = [&sub, inv, nameOperand]() -> std::optional<std::string> {
        // Copied ahead of the early return for help, and only right if --encoding has been turned
        // into a choice before the check runs.
        inv->encoding = sub.encoding;
        // Help needs no operands, so their absence is no error here; the run prints the usage and
        // stops.
        if (inv->help)
            return std::nullopt;
        // A copy, so the subcommand's operands stay whole. "Foo a b" gives the name Foo and the
        // targets a and b; "Foo" alone ends in the missing TARGET message.
        std::vector<std::string> ops = sub.operands;
        if (nameOperand) {
            if (ops.empty())
                return std::string("no ") + nameOperand + " given";
            inv->name = ops.front();
            ops.erase(ops.begin());
        }
        if (ops.empty())
            return "no TARGET given";
        inv->targets = std::move(ops);
        return std::nullopt;
    };
    sub.run = [inv, usage, run = std::move(run)](std::ostream &out, std::ostream &err) {
        if (inv->help) {
            out << usage;
            return indexexit::Found;
        }
        return run(*inv, out, err);
    };
    return app;
}

// Asks once for each encoding in which the members could hold the name, then merges the answers.
// The resolution is worked out anew at the end, because those of the separate answers say nothing
// about the sum.
DefinitionsAnswer lookUp(const ProjectIndex &index, const std::string &name)
{
    DefinitionsAnswer answer;
    for (const auto &[encoding, bytes] : typedInMembers(index, name)) {
        const DefinitionsAnswer some = index.definitions(bytes, encoding);
        answer.definitions.insert(answer.definitions.end(), some.definitions.begin(),
                                  some.definitions.end());
    }
    // Twins are replaced before sorting so that unique can merge them. If 9 is a twin of 7, the
    // ids 7 and 9 become 7 and 7, then 7 alone, and the name is resolved where it would have been
    // ambiguous.
    for (DefId &id : answer.definitions)
        id = index.twinOf(id);
    std::sort(answer.definitions.begin(), answer.definitions.end());
    answer.definitions.erase(std::unique(answer.definitions.begin(), answer.definitions.end()),
                             answer.definitions.end());
    answer.resolution = answer.definitions.empty()       ? Resolution::Unresolved
                        : answer.definitions.size() == 1 ? Resolution::Resolved
                                                         : Resolution::Ambiguous;
    return answer;
}

void noteAmbiguous(const ProjectIndex &index, const std::string &name,
                   const std::vector<DefId> &ids, std::ostream &err)
{
    err << "tovrik-list: " << name << " は " << ids.size() << " 個の定義のどれとも取れます:";
    for (const DefId id : ids)
        err << ' ' << displayName(index, id);
    err << '\n';
}

// A failed load outranks a hit: the answer may be incomplete, so scripts see an error even if
// something was found.
int indexStatus(bool ok, bool found)
{
    return !ok ? indexexit::Error : found ? indexexit::Found : indexexit::NotFound;
}

// Writes the part of the object that comes before a command's own fields. The caller adds those
// and calls finish.
void writeAnswerHead(JsonLine &json, const ProjectIndex &index, const IndexInvocation &inv,
                     const std::vector<Message> &messages, bool ok,
                     const DefinitionsAnswer &answer)
{
    json.beginArray("definitions");
    for (const DefId id : answer.definitions)
        json.element(definitionJson(index, id));
    json.endArray();
    json.field("messages", messagesJson(messages));
    json.field("name", inv.name);
    json.field("ok", ok);
}

int printAnswer(const ProjectIndex &index, const IndexInvocation &inv,
                const std::vector<Message> &messages, bool ok, const std::vector<DefId> &ids,
                const std::string &lines, std::ostream &out, std::ostream &err)
{
    printMessages(messages, err);
    // Said only when everything was read; after a failure the name might be defined in what could
    // not be read.
    if (ids.empty() && ok)
        err << "tovrik-list: " << inv.name << " の定義が見つかりません\n";
    if (ids.size() > 1)
        noteAmbiguous(index, inv.name, ids, err);
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return indexStatus(ok, !ids.empty());
}

// Does nothing until the text has reached atLeast bytes. After a write the text is empty, so the
// caller can go on appending to the same string.
void writeOut(std::string &text, std::ostream &out, std::size_t atLeast)
{
    if (text.size() < atLeast)
        return;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

} // namespace tovrik
