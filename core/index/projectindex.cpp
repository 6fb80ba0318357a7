/*
 * Records source members by project, reads them into definitions and references, ties each
 * reference to what it means, and answers questions about definitions, uses, callers, callees and
 * unused code. The adding functions only note paths; readMembers parses in parallel and numbers
 * the definitions, buildLookups makes hash-sorted name lists, and the resolving functions work
 * from those. The order matters: reading clears the lookups, so they must be built again before
 * anything is resolved. A DefId is its member's firstDefinition plus a position in that member's
 * definitions, so ids can shift after a new reading. Queries read what was settled and count an
 * unsettled reference as unresolved.
 */
#include "core/index/projectindex.h"

#include "core/index/memberparse.h"
#include "core/index/parallelfor.h"
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/settings/encodingsettings.h"
#include "core/text/errors.h"
#include "core/text/textfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <new>
#include <thread>
#include <unordered_set>

namespace tovrik {
namespace {

// Enum members pass this test, while the fields of user types and whatever lies inside a procedure
// do not; lookInMember and unused both build on that.
bool isModuleLevel(const Definition &d)
{
    return d.procedure == kNoIndex && d.kind != DefKind::Member && d.kind != DefKind::TypeMember
           && d.kind != DefKind::Parameter && d.kind != DefKind::Local;
}

/// The value of a project file's KEY=value line (the first one), without quotes.
std::string projectSetting(std::string_view bytes, std::string_view key)
{
    LineReader reader(bytes);
    for (Line line; reader.next(line);) {
        const std::string_view t = line.text;
        // The strict size test keeps t[key.size()] inside the line. The '=' must follow the key
        // directly: for key "Type" the line "Type=Exe" matches at t[4], but "Type =Exe" does not.
        if (t.size() > key.size() && t[key.size()] == '=' && equalsNoCase(t.substr(0, key.size()), key)) {
            std::string_view v = Trim(t.substr(key.size() + 1), kBlanks);
            // A lone quote is left as it is: with a size of 1, taking 2 away would wrap around.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    }
    return {};
}

// When stat fails, size and mtime stay as the caller set them, so the result must be checked
// before they are compared.
bool fileStamp(const std::string &path, std::uint64_t &size, std::int64_t &mtime)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    // Whole nanoseconds, so that two writes within one second can still differ: 2 s and 5 ns give
    // 2000000005.
    mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

/// What a member's bytes hold as text: a UTF-8 file's byte-order mark is none of it.
std::string_view textOf(Encoding encoding, std::string_view bytes)
{
    return encoding == Encoding::Utf8 ? withoutByteOrderMark(bytes) : bytes;
}

} // namespace

// Event is not among them; callees, which wants raised events too, tests for that kind on its own.
bool isProcedureKind(DefKind kind)
{
    switch (kind) {
    case DefKind::Sub:
    case DefKind::Function:
    case DefKind::PropertyGet:
    case DefKind::PropertyLet:
    case DefKind::PropertySet:
    case DefKind::Declare:
        return true;
    default:
        return false;
    }
}

// Compares without building a folded copy; folded must have come from foldName or follow its rule.
// Only ASCII letters are folded and folding keeps the length, so names of different sizes can
// never match.
bool foldsTo(std::string_view name, std::string_view folded, CharStep step)
{
    if (name.size() != folded.size())
        return false;
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) < 0x80) {
            if (asciiUpper(name[i]) != folded[i])
                return false;
            ++i;
        } else {
            // A character of several bytes is compared as it is, since in Cp932 a trail byte may
            // have the value of an ASCII letter and must not be put in upper case. The step counts
            // as at least 1 so the loop moves on, and is cut at the end of the name for a
            // character that is broken off.
            const std::size_t end =
                std::min(name.size(), i + std::max<std::size_t>(1, step(name, i)));
            for (; i < end; ++i) {
                if (name[i] != folded[i])
                    return false;
            }
        }
    }
    return true;
}

namespace {

// Shared by hashOfFolded and foldedHash: the two must start and mix alike, or lookups would miss
// names that are there.
constexpr std::uint32_t kHashStart = 2166136261u;

void mixHash(std::uint32_t &h, char c)
{
    // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and change
    // the upper bits of the hash as well. The product wraps modulo 2^32, which unsigned arithmetic
    // allows.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
}

/// foldedHash of a name folded already, in whichever encoding: its bytes as they are.
std::uint32_t hashOfFolded(std::string_view folded)
{
    std::uint32_t h = kHashStart;
    for (const char c : folded)
        mixHash(h, c);
    return h;
}

} // namespace

// Must equal hashOfFolded(foldName(name, step)) for the same name: buildLookups stores hashes made
// here from names as written, and the lookups search with the hash of a folded name.
std::uint32_t foldedHash(std::string_view name, CharStep step)
{
    std::uint32_t h = kHashStart;
    const auto mix = [&h](char c) { mixHash(h, c); };
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) < 0x80) {
            mix(asciiUpper(name[i]));
            ++i;
        } else {
            const std::size_t end =
                std::min(name.size(), i + std::max<std::size_t>(1, step(name, i)));
            for (; i < end; ++i)
                mix(name[i]);
        }
    }
    return h;
}

// The length never changes, which foldsTo relies on for its first test. The result is a copy and
// does not depend on name's bytes.
std::string foldName(std::string_view name, CharStep step)
{
    std::string out(name);
    for (std::size_t i = 0; i < out.size();) {
        if (static_cast<unsigned char>(out[i]) < 0x80) {
            out[i] = asciiUpper(out[i]);
            ++i;
        } else {
            // Steps over the whole character so its trail bytes stay as they are. Going past the
            // end of a broken last character is harmless, as the loop then stops without writing.
            i += std::max<std::size_t>(1, step(name, i));
        }
    }
    return out;
}

// Adding what to index.

ProjectIndex::ProjectIndex(EncodingChoice choice)
    : m_choice(choice), m_step(charStepOf(choice.value_or(Encoding::Cp932)))
{
}

// Members of one index can differ in encoding, so a member's names have to be folded and compared
// with its own step and not with m_step.
CharStep ProjectIndex::stepOf(std::uint32_t member) const
{
    return charStepOf(m_members[member].encoding);
}

// Nothing is read yet, so a path that cannot be opened shows up only as the member's error after
// readMembers. The position in m_members is the member's number from here on.
void ProjectIndex::addMember(const std::string &path, std::uint32_t project)
{
    MemberIndex m;
    m.path = path;
    m.kind = fileKindOfPath(path);
    m.formLike = m.kind == FileKind::Form;
    m.project = project;
    m_members.push_back(std::move(m));
}

// A folder is tested for first, without throwing; a path that does not exist is no folder and is
// judged by its extension. A single source file becomes a project of its own, and true then says
// only that it was noted.
bool ProjectIndex::addTarget(const std::string &path, Reporter &reporter)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        addFolder(path);
        return true;
    }
    const std::string ext = FileExtensionOf(path);
    if (ext == ".VBG")
        return addGroup(path, reporter);
    if (fileKindOfPath(path) == FileKind::Project)
        return addProject(path, reporter);
    addFiles({path});
    return true;
}

// A project that does not load adds nothing: the record is made only after LoadProject succeeds.
bool ProjectIndex::addProject(const std::string &path, Reporter &reporter)
{
    ProjectRecord record;
    // The project's own encoding choice, if a chooser is set and knows one, goes before the
    // index's. The same choice serves both the project file and its members.
    const std::optional<EncodingChoice> own =
        m_projectChoice ? m_projectChoice(path) : std::optional<EncodingChoice>();
    if (!LoadProject(path, record, reporter, own.value_or(m_choice)).ok())
        return false;
    IndexedProject project;
    project.path = path;
    project.encoding = own.value_or(m_choice);
    // Read a second time for the Type line. If this reading fails, type stays empty and the
    // project simply does not count as ActiveX.
    const FileBytes bytes = readWholeFile(path);
    const std::string type = bytes.ok() ? projectSetting(bytes.bytes, "Type") : std::string();
    // Used by unused: in such a project the public names of classes and forms may have users
    // outside it.
    project.activeX = equalsNoCase(type, "OleDll") || equalsNoCase(type, "OleExe")
                      || equalsNoCase(type, "Control");
    // Taken before the push, so it is the index the new project gets; addMember stores it in each
    // member.
    const auto id = static_cast<std::uint32_t>(m_projects.size());
    m_projects.push_back(std::move(project));
    for (const ResolvedMember &member : sourceMembers(record))
        addMember(member.path, id);
    return true;
}

// Projects that did load stay in the index even when another one makes the result false.
bool ProjectIndex::addGroup(const std::string &path, Reporter &reporter)
{
    const FileBytes bytes = readWholeFile(path);
    if (!bytes.ok()) {
        reportReaderError(reporter, bytes.error);
        return false;
    }
    // The slash stays on: "a/b.vbg" gives "a/". A path without a slash gives an empty folder.
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    bool ok = true;
    LineReader reader(bytes.bytes);
    for (Line line; reader.next(line);) {
        const std::string_view t = Trim(line.text, kBlanks);
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = Trim(t.substr(0, eq), kBlanks);
        // addProject stands before "&& ok" on purpose: the other way round, one failed project
        // would keep the later ones from being loaded at all.
        if (equalsNoCase(key, "Project") || equalsNoCase(key, "StartupProject"))
            ok = addProject(resolveMemberPath(dir, Trim(t.substr(eq + 1), kBlanks)), reporter) && ok;
    }
    return ok;
}

// Everything found below the folder becomes one project, so files from different subfolders can
// reach each other's public names.
void ProjectIndex::addFolder(const std::string &path)
{
    std::vector<std::string> files;
    std::error_code ec;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(path, options, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file(ec) && isSourceKind(fileKindOfPath(it->path().string())))
            files.push_back(it->path().string());
    }
    // Directory iteration has no fixed order; sorting gives the members, and with them the
    // definition ids, the same numbers on each run over the same files.
    std::sort(files.begin(), files.end());
    addFiles(files);
}

// The project made here has no path and takes the index's own encoding choice; the chooser per
// project is not asked.
void ProjectIndex::addFiles(const std::vector<std::string> &paths)
{
    const auto id = static_cast<std::uint32_t>(m_projects.size());
    m_projects.push_back({});
    m_projects.back().encoding = m_choice;
    for (const std::string &p : paths)
        addMember(p, id);
}

// Building.

namespace {

/// The last parts of names ("Module.Name": "Name"), empty ones left out.
std::vector<std::string_view> lastParts(const std::vector<std::string> &names)
{
    // The parts are views into names, which must outlive them.
    std::vector<std::string_view> out;
    for (const std::string &n : names) {
        const std::size_t dot = n.rfind('.');
        const std::string_view last =
            dot == std::string::npos ? std::string_view(n) : std::string_view(n).substr(dot + 1);
        // An empty word would be found in any text that is not empty, and holdsAnyWord would then
        // have every such member read whole.
        if (!last.empty())
            out.push_back(last);
    }
    return out;
}

/// Whether bytes hold one of words, ASCII letters in any case. A trail byte that happens to
/// match only costs a whole reading.
bool holdsAnyWord(std::string_view bytes, const std::vector<std::string_view> &words)
{
    // The searcher needs characters that compare equal to hash equal, so the hash is taken of the
    // upper-case letter, just as sameUpper compares.
    const auto upperHash = [](char c) { return std::hash<char>()(asciiUpper(c)); };
    const auto sameUpper = [](char a, char b) { return asciiUpper(a) == asciiUpper(b); };
    for (const std::string_view w : words) {
        const std::boyer_moore_horspool_searcher search(w.begin(), w.end(), upperHash, sameUpper);
        if (std::search(bytes.begin(), bytes.end(), search) != bytes.end())
            return true;
    }
    return false;
}

} // namespace

void ProjectIndex::readMembers(unsigned threads)
{
    readMembers(threads, nullptr);
}

// Members whose bytes hold none of the names are read for their headers only. That suits
// buildLookups and then resolveNamed with the same names; references in the code of the other
// members are not there to be found.
void ProjectIndex::readMembersFor(const std::vector<std::string> &names, unsigned threads)
{
    readMembers(threads, &names);
}

// Each worker writes only to its own member and that member's m_resolved entry, which is why the
// parallel part needs no lock. With names null every changed member is read whole.
void ProjectIndex::readMembers(unsigned threads, const std::vector<std::string> *names)
{
    const std::vector<std::string_view> words =
        names ? lastParts(*names) : std::vector<std::string_view>();
    // The lookups point into the definitions, which are read again here.
    m_names.clear();
    m_public.clear();
    // Resizing keeps the flags of members read before, so buildLookups still knows whose
    // references to reset.
    m_resolved.resize(m_members.size(), 0);
    parallelForEach(m_members.size(), threads, [&](std::size_t i) {
        MemberIndex &m = m_members[i];
        const EncodingChoice choice = m_projects[m.project].encoding;
        std::uint64_t size = 0;
        std::int64_t mtime = 0;
        const auto given = m_texts.find(static_cast<std::uint32_t>(i));
        // A text set by setMemberText takes the place of the file: no stamp is taken and it is
        // always read whole. It is parsed only when built was cleared, so an unchanged text costs
        // nothing on the next reading.
        if (given != m_texts.end()) {
            if (!m.built) {
                m.built = true;
                m.error = 0;
                m_resolved[i] = 0;
                m.encoding = resolveEncoding(choice, given->second);
                parseMember(m, textOf(m.encoding, given->second), charStepOf(m.encoding));
            }
            return;
        }
        // Taken before the bytes are read: a file changed in between shows a different stamp next
        // time and is read again.
        const bool there = fileStamp(m.path, size, mtime);
        // The there test matters because a missing file is recorded with size and mtime 0, which
        // would match on the next try. A member that had an error is tried again even with the
        // same stamp.
        if (m.built && there && m.error == 0 && size == m.size && mtime == m.mtime)
            return;
        m.built = true;
        m.size = size;
        m.mtime = mtime;
        m.error = 0;
        // Freshly parsed references have nothing settled, so unsettle can pass this member by.
        m_resolved[i] = 0;
        try {
            const FileBytes bytes = readWholeFile(m.path);
            m.error = bytes.error;
            const std::string_view text = bytes.ok() ? bytes.bytes : std::string_view();
            m.encoding = resolveEncoding(choice, text);
            // A member that holds one of the words anywhere, even in a comment or inside a longer
            // name, is read whole; that costs time but loses no reference.
            const bool headersOnly = names && !holdsAnyWord(text, words);
            parseMember(m, textOf(m.encoding, text), charStepOf(m.encoding), headersOnly);
            if (headersOnly)
                m.built = false; // the next build reads it whole
        } catch (const std::bad_alloc &) {
            // What was read in part is dropped and an empty text parsed instead, so this member
            // still has a consistent, if bare, entry and the others go on.
            m.error = err::OutOfMemory;
            m.definitions.clear();
            m.references.clear();
            parseMember(m, {}, charStepOf(m.encoding));
        }
    });

    // Runs after all members are parsed, as each start depends on the counts before it. Members
    // with 3, 0 and 2 definitions start at 0, 3 and 3, and the total is 5.
    m_definitionCount = 0;
    for (MemberIndex &m : m_members) {
        m.firstDefinition = static_cast<std::uint32_t>(m_definitionCount);
        m_definitionCount += m.definitions.size();
    }
}

void ProjectIndex::build(unsigned threads)
{
    readMembers(threads);
    buildLookups(threads);
    // Safe to run side by side because resolving a reference writes only to its own member, while
    // definitions and lookups are just read.
    parallelForEach(m_members.size(), threads,
                    [&](std::size_t i) { resolveMember(static_cast<std::uint32_t>(i)); });
}

// Needs the firstDefinition values of the last reading. It also resets earlier resolutions, since
// the ids they hold may have moved when another member was read again.
void ProjectIndex::buildLookups(unsigned threads)
{
    m_names.assign(m_members.size(), {});
    m_public.assign(m_projects.size(), {});
    m_resolved.resize(m_members.size(), 0);
    // Per member: its own keys, and the reachable ones for the project's list.
    std::vector<std::vector<NameKey>> reachable(m_members.size());
    parallelForEach(m_members.size(), threads, [&](std::size_t i) {
        const auto mi = static_cast<std::uint32_t>(i);
        unsettle(mi);
        const MemberIndex &m = m_members[mi];
        const CharStep step = stepOf(mi);
        auto &own = m_names[mi];
        own.reserve(m.definitions.size());
        for (std::uint32_t d = 0; d < m.definitions.size(); ++d) {
            const Definition &def = m.definitions[d];
            // Parameters and locals are left out: resolveReference finds them by going through the
            // definitions right after their procedure, so they never show up under another
            // procedure.
            if (def.kind == DefKind::Parameter || def.kind == DefKind::Local)
                continue;
            const std::uint32_t hash = foldedHash(def.name, step);
            // This list holds positions within the member, while the project's list below holds
            // global ids; eachKey hands out whichever is stored.
            own.push_back({hash, d});
            // What the project's code reaches by the name alone.
            const bool reaches =
                def.kind == DefKind::Member
                || (def.scope == DefScope::Public
                    && ((m.kind == FileKind::Module && isModuleLevel(def)
                         && def.kind != DefKind::Event && def.kind != DefKind::Control)
                        || def.kind == DefKind::Enum || def.kind == DefKind::Type
                        || (def.kind == DefKind::EnumMember && m.kind != FileKind::Module)));
            // A class's public procedure does not get in, because it needs an object before the
            // dot. Public enums and types get in from any kind of member, and so do public enum
            // members: those of a module by the first case, those of other members by the last.
            if (reaches)
                reachable[mi].push_back({hash, m.firstDefinition + d});
        }
        std::sort(own.begin(), own.end());
        own.shrink_to_fit();
    });
    // Done on one thread, because members of the same project append to the same list.
    for (std::uint32_t mi = 0; mi < m_members.size(); ++mi) {
        auto &publics = m_public[m_members[mi].project];
        publics.insert(publics.end(), reachable[mi].begin(), reachable[mi].end());
    }
    // Each project's list is sorted by one worker; eachKey's binary search depends on that order.
    parallelForEach(m_public.size(), threads, [&](std::size_t p) {
        std::sort(m_public[p].begin(), m_public[p].end());
        m_public[p].shrink_to_fit();
    });
}

// For an ambiguous reference, target is a position in candidates, so the two must be reset
// together.
void ProjectIndex::unsettle(std::uint32_t mi)
{
    if (!m_resolved[mi])
        return; // as read: nothing settled yet
    m_resolved[mi] = 0;
    MemberIndex &m = m_members[mi];
    m.candidates.clear();
    for (Reference &r : m.references) {
        r.flags &= static_cast<std::uint8_t>(~kRefSettled);
        r.resolution = Resolution::Unresolved;
        r.target = kNoIndex;
    }
}

// Settles only references with one of the names, plus the qualifiers these depend on; the rest
// stay unresolved. "Module1.Total" is matched by "Total" alone, so references to a Total of
// another module are settled too, and what each one means is decided by its resolution.
void ProjectIndex::resolveNamed(const std::vector<std::string> &names, unsigned threads)
{
    const std::vector<std::string_view> lasts = lastParts(names);
    parallelForEach(m_members.size(), threads, [&](std::size_t i) {
        const auto mi = static_cast<std::uint32_t>(i);
        const MemberIndex &m = m_members[mi];
        const CharStep step = stepOf(mi);
        // Each distinct name is compared once, and the references then need only a table look-up
        // by their name's index.
        std::vector<std::uint8_t> wanted(m.names.size(), 0);
        bool any = false;
        for (std::uint32_t k = 0; k < m.names.size(); ++k) {
            for (const std::string_view last : lasts) {
                if (foldsTo(last, m.names[k], step)) {
                    wanted[k] = 1;
                    any = true;
                }
            }
        }
        if (!any)
            return;
        for (std::uint32_t r = 0; r < m.references.size(); ++r) {
            const Reference &ref = m.references[r];
            // The flag may be set already when this reference was the qualifier of an earlier one.
            if (wanted[ref.name] && !(ref.flags & kRefSettled))
                resolveReference(mi, r);
        }
    });
}

// The header line and the end line both count, so references in the header are settled as well.
void ProjectIndex::resolveWithin(DefId procedure)
{
    const std::uint32_t mi = memberOf(procedure);
    const Definition &p = definition(procedure);
    const auto &refs = m_members[mi].references;
    for (std::uint32_t r = 0; r < refs.size(); ++r) {
        if (refs[r].line >= p.line && refs[r].line <= p.endLine && !(refs[r].flags & kRefSettled))
            resolveReference(mi, r);
    }
}

// Takes effect at the next reading; until then the index still answers from what was parsed
// before.
void ProjectIndex::setMemberText(std::uint32_t member, std::string bytes)
{
    m_texts[member] = std::move(bytes);
    m_members[member].built = false;
}

void ProjectIndex::clearMemberText(std::uint32_t member)
{
    // Clearing built is needed because the file's stamp may still equal the one of an earlier
    // reading, and the file would then be skipped with the set text's definitions left in place.
    if (m_texts.erase(member) != 0)
        m_members[member].built = false;
}

const Definition &ProjectIndex::definition(DefId id) const
{
    const std::uint32_t m = memberOf(id);
    return m_members[m].definitions[id - m_members[m].firstDefinition];
}

// Relies on firstDefinition never falling from one member to the next, as readMembers sets it. The
// id must be one of the index, not kNoIndex.
std::uint32_t ProjectIndex::memberOf(DefId id) const
{
    // Finds the first member that starts after id and goes one back. With starts 0, 3, 3 and
    // counts 3, 0, 2, id 4 finds the end, so it lies in member 2 at position 1.
    const auto it = std::upper_bound(m_members.begin(), m_members.end(), id,
                                     [](DefId v, const MemberIndex &m) { return v < m.firstDefinition; });
    // Members without definitions share their firstDefinition: take the one that has it.
    auto m = static_cast<std::uint32_t>(it - m_members.begin() - 1);
    while (m > 0 && m_members[m].definitions.empty())
        --m;
    return m;
}

// The spans must be in line order and not overlap.
DefId ProjectIndex::procedureAt(std::uint32_t member, std::uint32_t line) const
{
    const auto &procs = m_members[member].procedures;
    auto it = std::upper_bound(procs.begin(), procs.end(), line,
                               [](std::uint32_t l, const ProcedureSpan &p) { return l < p.firstLine; });
    if (it == procs.begin())
        return kNoIndex;
    --it;
    return line <= it->lastLine ? globalId(member, it->definition) : kNoIndex;
}

std::string ProjectIndex::qualifiedName(DefId id) const
{
    const Definition &d = definition(id);
    if (d.kind == DefKind::Member)
        return std::string(d.name);
    std::string out = m_members[memberOf(id)].name;
    out += '.';
    out += d.name;
    return out;
}

// A twin is a position in the same member. Resolved references hold the leader's id, so an id from
// elsewhere must go through here before it is compared with a target.
DefId ProjectIndex::twinLeader(DefId id) const
{
    const Definition &d = definition(id);
    return d.twin == kNoIndex ? id : globalId(memberOf(id), d.twin);
}

// Changes found in place: leaders only, sorted, each once. If 9 has 7 as its leader, {7, 9}
// becomes {7} and counts as resolved. Callers then read found[0] or the whole list.
Resolution ProjectIndex::settle(std::vector<DefId> &found) const
{
    for (DefId &id : found)
        id = twinLeader(id);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found.empty()       ? Resolution::Unresolved
           : found.size() == 1 ? Resolution::Resolved
                               : Resolution::Ambiguous;
}

// Resolving.

namespace {

/// Calls each(id) for the keys of lookup whose hash is hash, in id order.
template<typename Each>
void eachKey(const std::vector<ProjectIndex::NameKey> &lookup, std::uint32_t hash, Each &&each)
{
    // The key with id 0 is the lowest one for this hash, so the search lands on the first entry.
    // Different names can share a hash, so each callback still has to compare the name itself.
    auto it = std::lower_bound(lookup.begin(), lookup.end(), ProjectIndex::NameKey{hash, 0});
    for (; it != lookup.end() && it->hash == hash; ++it)
        each(it->id);
}

} // namespace

// publicOnly is for a name reached from outside through a qualifier; a member's own code and Me
// see the private ones too. The member's own entry and the fields of its types share the list and
// are sorted out by isModuleLevel.
void ProjectIndex::lookInMember(std::uint32_t member, std::string_view folded, bool publicOnly,
                                std::vector<DefId> &out) const
{
    const MemberIndex &m = m_members[member];
    const CharStep step = stepOf(member);
    eachKey(m_names[member], hashOfFolded(folded), [&](std::uint32_t d) {
        const Definition &def = m.definitions[d];
        if (isModuleLevel(def) && (!publicOnly || def.scope == DefScope::Public)
            && foldsTo(def.name, folded, step))
            out.push_back(m.firstDefinition + d);
    });
}

void ProjectIndex::lookInProject(std::uint32_t project, std::string_view folded,
                                 std::vector<DefId> &out) const
{
    // Scope was checked when m_public was built, so only the name is compared here, with the step
    // of the member that holds the definition.
    eachKey(m_public[project], hashOfFolded(folded), [&](DefId id) {
        const std::uint32_t mi = memberOf(id);
        if (foldsTo(m_members[mi].definitions[id - m_members[mi].firstDefinition].name, folded,
                    stepOf(mi)))
            out.push_back(id);
    });
}

// Relies on a type's or enum's parts standing directly after it. For a type at position 4 with
// parts 5 to 7, the loop stops at 8, the first one with another container.
void ProjectIndex::typeMembers(DefId type, std::string_view folded, std::vector<DefId> &out) const
{
    const std::uint32_t mi = memberOf(type);
    const MemberIndex &m = m_members[mi];
    const CharStep step = stepOf(mi);
    const std::uint32_t local = type - m.firstDefinition;
    for (std::uint32_t d = local + 1; d < m.definitions.size(); ++d) {
        const Definition &def = m.definitions[d];
        if (def.container != local)
            break;
        if (foldsTo(def.name, folded, step))
            out.push_back(m.firstDefinition + d);
    }
}

void ProjectIndex::resolveMember(std::uint32_t m)
{
    for (std::uint32_t r = 0; r < m_members[m].references.size(); ++r) {
        if (!(m_members[m].references[r].flags & kRefSettled))
            resolveReference(m, r);
    }
}

// Finds what reference r of member mi stands for, trying its flags first, then its qualifier, then
// plain scope. Where nothing fits, found stays empty and the reference ends as unresolved, yet
// settled.
void ProjectIndex::resolveReference(std::uint32_t mi, std::uint32_t r)
{
    MemberIndex &m = m_members[mi];
    const CharStep step = stepOf(mi);
    m_resolved[mi] = 1;
    {
        Reference &ref = m.references[r];
        // Set before the qualifier is followed, so a chain leading back to this reference would
        // end here instead of recursing without end.
        ref.flags |= kRefSettled;
        // The qualifier's meaning first: what this one means depends on it.
        if (ref.qualifier != kNoIndex && !(m.references[ref.qualifier].flags & kRefSettled))
            resolveReference(mi, ref.qualifier);
    }
    Reference &ref = m.references[r];
    const std::string_view name = m.names[ref.name];
    // Kept per thread to save an allocation for each reference. The qualifier's own call uses the
    // same list, so it must be finished before found is cleared, and nothing below may resolve
    // another reference.
    thread_local std::vector<DefId> found;
    found.clear();
    // The definition a name in this member's scope stands for, if exactly one.
    const auto unqualified = [&](std::string_view n, std::uint32_t line, std::vector<DefId> &out) {
        const DefId proc = line == 0 ? kNoIndex : procedureAt(mi, line);
        if (proc != kNoIndex) {
            // A procedure's parameters and locals follow it up to localsEnd, which is past the
            // last one.
            const std::uint32_t p = proc - m.firstDefinition;
            for (std::uint32_t d = p + 1; d < m.definitions[p].localsEnd; ++d) {
                if (foldsTo(m.definitions[d].name, n, step))
                    out.push_back(m.firstDefinition + d);
            }
        }
        // The nearer scope hides the farther: the member is searched only if no local fits, and
        // the project only if the member has nothing either.
        if (out.empty())
            lookInMember(mi, n, false, out);
        if (out.empty())
            lookInProject(m.project, n, out);
    };

    if (ref.flags & kRefOpaque) {
        // What a call or an index returns is not known here.
    } else if (ref.flags & kRefMe) {
        // Me skips locals and the project: only the member's own module-level names can follow it.
        lookInMember(mi, name, false, found);
    } else if (ref.qualifier != kNoIndex) {
        // Only a qualifier with exactly one meaning is followed; after an unresolved or ambiguous
        // one this name stays unresolved.
        const Reference &q = m.references[ref.qualifier];
        if (q.resolution == Resolution::Resolved) {
            const Definition &d = definition(q.target);
            if (d.kind == DefKind::Member) {
                lookInMember(memberOf(q.target), name, true, found);
            } else if (d.kind == DefKind::Enum) {
                typeMembers(q.target, name, found);
            } else if (!d.typeName.empty() && d.kind != DefKind::Control
                       && d.kind != DefKind::Enum && d.kind != DefKind::Type) {
                // obj.X: obj's type must be one class, form or user type of the project.
                std::vector<DefId> types;
                // The type's name is looked up from where the variable is defined, not from where
                // it is used, as the same type name may mean something else here.
                const std::uint32_t dm = memberOf(q.target);
                const std::string typeName = foldName(d.typeName, stepOf(dm));
                if (dm == mi) {
                    // Passing the line of the definition lets the search begin with the scope of
                    // the procedure the variable stands in, if there is one.
                    unqualified(typeName, d.line, types);
                } else {
                    lookInMember(dm, typeName, false, types);
                    if (types.empty())
                        lookInProject(m_members[dm].project, typeName, types);
                }
                // types[0] is read only after settle has found exactly one. A standard module of
                // that name is no type, so it gives nothing.
                if (settle(types) == Resolution::Resolved) {
                    const Definition &t = definition(types[0]);
                    const std::uint32_t tm = memberOf(types[0]);
                    if (t.kind == DefKind::Member && m_members[tm].kind != FileKind::Module)
                        lookInMember(tm, name, true, found);
                    else if (t.kind == DefKind::Type)
                        typeMembers(types[0], name, found);
                }
            }
        }
    } else if (!(ref.flags & kRefLeadingDot)) {
        // A name with a leading dot does not get here: its object is not tracked, and a plain
        // lookup could hit an unrelated name.
        unqualified(name, ref.line, found);
    }

    ref.resolution = settle(found);
    ref.target = kNoIndex;
    if (ref.resolution == Resolution::Resolved) {
        ref.target = found[0];
    } else if (ref.resolution == Resolution::Ambiguous) {
        // Stores the count and then the ids, with target at the count. If {4, 9} is the first
        // ambiguous result, candidates becomes {2, 4, 9} with target 0, and the next one starts at
        // 3.
        ref.target = static_cast<std::uint32_t>(m.candidates.size());
        m.candidates.push_back(static_cast<std::uint32_t>(found.size()));
        m.candidates.insert(m.candidates.end(), found.begin(), found.end());
    }
}

// Queries.

DefinitionsAnswer ProjectIndex::definitions(std::string_view name,
                                            std::optional<Encoding> encoding) const
{
    DefinitionsAnswer answer;
    // The encoding is that of the name asked for; without one, the step of the index's own choice
    // is used.
    const CharStep step = encoding ? charStepOf(*encoding) : m_step;
    // Every definition but parameters and locals whose name folds to folded.
    const auto named = [&](std::string_view folded, std::vector<DefId> &out) {
        // Goes through every member of every project and ignores scope, so private definitions are
        // found too.
        const std::uint32_t hash = hashOfFolded(folded);
        for (std::uint32_t mi = 0; mi < m_names.size(); ++mi) {
            const MemberIndex &m = m_members[mi];
            eachKey(m_names[mi], hash, [&](std::uint32_t d) {
                if (foldsTo(m.definitions[d].name, folded, stepOf(mi)))
                    out.push_back(m.firstDefinition + d);
            });
        }
    };
    // Only the first dot divides: what is before it must name a member, an enum or a type, and all
    // the rest is taken as one name within it.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        named(foldName(name, step), answer.definitions);
    } else {
        const std::string inner = foldName(name.substr(dot + 1), step);
        std::vector<DefId> outer;
        named(foldName(name.substr(0, dot), step), outer);
        for (const DefId id : outer) {
            const Definition &d = definition(id);
            if (d.kind == DefKind::Member)
                lookInMember(memberOf(id), inner, false, answer.definitions);
            else if (d.kind == DefKind::Enum || d.kind == DefKind::Type)
                typeMembers(id, inner, answer.definitions);
        }
    }
    // settle shrinks the list it gets, so it works on a copy: the answer keeps all twins, while
    // the resolution counts them as one meaning.
    std::vector<DefId> groups = answer.definitions;
    answer.resolution = settle(groups);
    return answer;
}

// Hits come in the order of members and their references. An ambiguous reference is a hit if id's
// leader is among its candidates, and its resolution goes along so the caller can tell the two
// apart.
std::vector<ReferenceHit> ProjectIndex::references(DefId id) const
{
    const DefId leader = twinLeader(id);
    std::vector<ReferenceHit> hits;
    for (std::uint32_t mi = 0; mi < m_members.size(); ++mi) {
        const MemberIndex &m = m_members[mi];
        for (const Reference &r : m.references) {
            bool means = false;
            if (r.resolution == Resolution::Resolved) {
                means = r.target == leader;
            } else if (r.resolution == Resolution::Ambiguous) {
                // c points at the count, so the ids run from c + 1 up to c + 1 + *c.
                const auto *c = &m.candidates[r.target];
                means = std::find(c + 1, c + 1 + *c, leader) != c + 1 + *c;
            }
            if (means)
                hits.push_back({mi, r.line, r.column, procedureAt(mi, r.line), r.resolution});
        }
    }
    return hits;
}

// An ambiguous reference is visited once for each candidate, so counting the calls counts it more
// than once.
void ProjectIndex::eachReference(
    const std::function<void(DefId leader, const ReferenceHit &hit)> &visit) const
{
    for (std::uint32_t mi = 0; mi < m_members.size(); ++mi) {
        const MemberIndex &m = m_members[mi];
        for (const Reference &r : m.references) {
            if (r.resolution == Resolution::Unresolved)
                continue;
            const ReferenceHit hit{mi, r.line, r.column, procedureAt(mi, r.line), r.resolution};
            if (r.resolution == Resolution::Resolved) {
                visit(r.target, hit);
            } else {
                const auto *c = &m.candidates[r.target];
                for (std::uint32_t k = 1; k <= *c; ++k)
                    visit(c[k], hit);
            }
        }
    }
}

// Gives the first reference from each procedure rather than all of them.
std::vector<ReferenceHit> ProjectIndex::callers(DefId id) const
{
    std::vector<ReferenceHit> out;
    std::unordered_set<std::uint64_t> seen;
    for (const ReferenceHit &h : references(id)) {
        // Code outside procedures counts as one caller per member. The top bit keeps such a key
        // apart from a 32-bit definition id: member 3 and procedure 3 do not clash.
        const std::uint64_t key = h.procedure == kNoIndex
                                      ? (std::uint64_t{1} << 63) | h.member
                                      : h.procedure;
        if (seen.insert(key).second)
            out.push_back(h);
    }
    return out;
}

std::vector<Callee> ProjectIndex::callees(DefId id) const
{
    std::vector<Callee> out;
    const std::uint32_t mi = memberOf(id);
    const MemberIndex &m = m_members[mi];
    const Definition &p = definition(id);
    if (!isProcedureKind(p.kind))
        return out;
    std::unordered_map<std::string, std::size_t> at;
    for (const Reference &r : m.references) {
        // The line range is the cheap test; procedureAt then makes sure that the line belongs to
        // this very procedure.
        if (r.line < p.line || r.line > p.endLine || procedureAt(mi, r.line) != id)
            continue;
        Callee c;
        c.resolution = r.resolution;
        std::string key;
        if (r.resolution == Resolution::Resolved) {
            const Definition &t = definition(r.target);
            if (!isProcedureKind(t.kind) && t.kind != DefKind::Event)
                continue;
            c.definition = r.target;
            key = std::to_string(r.target);
        } else if (r.resolution == Resolution::Ambiguous) {
            const auto *cand = &m.candidates[r.target];
            bool procedure = false;
            // One procedure among the candidates is enough to count the reference as a possible
            // call.
            for (std::uint32_t k = 1; k <= *cand; ++k)
                procedure = procedure || isProcedureKind(definition(cand[k]).kind);
            if (!procedure)
                continue;
            // The question mark keeps names apart from the decimal ids used as keys for resolved
            // callees. Ambiguous and unresolved uses of one name share an entry, which shows the
            // resolution of the first.
            key = "?" + std::string(m.names[r.name]);
        } else {
            key = "?" + std::string(m.names[r.name]);
        }
        c.name = m.names[r.name];
        // out.size() is the position the new entry gets, so callees stay in the order of their
        // first use and later uses only raise the count.
        const auto [it, added] = at.try_emplace(key, out.size());
        if (added)
            out.push_back(c);
        ++out[it->second].count;
    }
    return out;
}

// Needs all references settled, as build leaves them; after resolving only some names, definitions
// in use would be listed as well.
std::vector<UnusedDefinition> ProjectIndex::unused() const
{
    std::vector<std::uint8_t> used(m_definitionCount, 0);
    std::unordered_set<std::string_view> byString;
    for (const MemberIndex &m : m_members) {
        for (const Reference &r : m.references) {
            if (r.resolution == Resolution::Resolved) {
                used[r.target] = 1;
            } else if (r.resolution == Resolution::Ambiguous) {
                const auto *c = &m.candidates[r.target];
                for (std::uint32_t k = 1; k <= *c; ++k)
                    used[c[k]] = 1;
            }
        }
        // Names called through strings cannot be tied to a definition, so they are gathered over
        // all members and compared by name alone.
        byString.insert(m.callByName.begin(), m.callByName.end());
    }
    std::vector<UnusedDefinition> out;
    for (std::uint32_t mi = 0; mi < m_members.size(); ++mi) {
        const MemberIndex &m = m_members[mi];
        const bool activeX = m_projects[m.project].activeX && m.kind != FileKind::Module;
        const CharStep step = stepOf(mi);
        for (std::uint32_t d = 1; d < m.definitions.size(); ++d) {
            const Definition &def = m.definitions[d];
            const DefId id = m.firstDefinition + d;
            // References mark only the leader, so a twin counts as used as soon as any definition
            // of its group is.
            if (!isModuleLevel(def) || def.kind == DefKind::Control || used[twinLeader(id)])
                continue;
            UnusedDefinition u;
            u.definition = id;
            // Such a definition is still listed but marked, as its use may not show in the
            // references: an event handler, a part of an enum, a module's Sub Main, a public name
            // of an ActiveX class or form, or a name called through a string.
            u.exposed = def.ownEvent || def.container != kNoIndex
                        || (def.kind == DefKind::Sub && foldsTo(def.name, "MAIN", step)
                            && m.kind == FileKind::Module)
                        || (activeX && def.scope == DefScope::Public)
                        || byString.count(foldName(def.name, step)) > 0;
            out.push_back(u);
        }
    }
    return out;
}

// Counts capacities rather than sizes, so room reserved but not filled is included.
std::size_t ProjectIndex::memoryBytes() const
{
    std::size_t bytes = m_members.capacity() * sizeof(MemberIndex);
    const auto keys = [](const std::vector<NameKey> &v) { return v.capacity() * sizeof(NameKey); };
    for (const MemberIndex &m : m_members) {
        bytes += m.path.capacity() + m.name.capacity() + m.textBytes;
        bytes += m.definitions.capacity() * sizeof(Definition);
        bytes += m.procedures.capacity() * sizeof(ProcedureSpan);
        bytes += m.references.capacity() * sizeof(Reference);
        bytes += m.names.capacity() * sizeof(std::string_view);
        bytes += m.candidates.capacity() * sizeof(std::uint32_t);
        bytes += m.callByName.capacity() * sizeof(std::string_view);
    }
    for (const auto &v : m_names)
        bytes += keys(v);
    for (const auto &v : m_public)
        bytes += keys(v);
    bytes += m_resolved.capacity();
    return bytes;
}

// An encoding given outright goes before any project setting. Otherwise projects are looked up in
// the settings when there is a path, while folders and single files always use the fallback.
ProjectIndex indexReadingAs(const std::string &settingsPath, EncodingChoice fallback,
                            std::optional<EncodingChoice> given)
{
    ProjectIndex index(given.value_or(fallback));
    if (!given && !settingsPath.empty()) {
        // The path is captured by copy, as the function stays in the returned index and may be
        // called after settingsPath is gone.
        index.setProjectChoice([settingsPath](const std::string &project) {
            return loadProjectEncoding(settingsPath, project);
        });
    }
    return index;
}

} // namespace tovrik
