/*
 * Turns a project record into the groups of one listing, one MemberState per source member. The
 * constructor resolves the members; open(g) reads and scans one and fills its state, which
 * member(g) and fetch(g, k) then draw on, so open comes first; listed(g) drops the bytes at the
 * end. What goes wrong is kept as notes in the member's state instead of ending the listing, and
 * notes() gathers them.
 */
#include "core/listing/projectlisting.h"

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/source/modulename.h"
#include "core/source/opensource.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <algorithm>
#include <filesystem>
#include <new>

namespace tovrik {

ProjectListing::ProjectListing(const ProjectRecord &record, const OptionSettings &options,
                               EncodingChoice encoding)
    : m_options(options), m_encoding(encoding)
{
    for (ResolvedMember &m : sourceMembers(record)) {
        MemberState &state = m_members.emplace_back();
        if (m.missing())
            state.openNote = ProjectListingNote{m.path, {}, true, {}};
        // Moved last, since missing() and the note above still read m.
        state.resolved = std::move(m);
    }
}

std::vector<FileId> ProjectListing::memberFiles() const
{
    std::vector<FileId> files;
    files.reserve(m_members.size());
    for (const MemberState &state : m_members)
        files.push_back(state.resolved.id);
    return files;
}

std::span<const std::string> ProjectListing::open(std::size_t g)
{
    if (g >= m_members.size())
        return {};
    MemberState &state = m_members[g];
    if (state.opened)
        return state.names;
    // Set before the work, so a failed member is not read again and gets a single openNote.
    state.opened = true;
    const ResolvedMember &m = state.resolved;
    if (m.missing())
        return {};
    HeldMessages reporter;
    bool ok = false;
    try {
        // Read once: the scan and every section come from the same bytes.
        FileBytes file = readWholeFile(m.path);
        OpenedSource source = openSourceBytes(m.path, file, m_options, reporter, m_encoding);
        if (source.ok()) {
            std::vector<std::string> names;
            names.reserve(source.table.size());
            for (const ProcEntry &e : source.table)
                names.emplace_back(e.Name);
            // Parallel to names: fetch passes both by the same k, so two entries of one name reach
            // their own sections.
            state.occurrences = entryPlaces(names);
            state.encoding = source.encoding;
            state.lines = source.lineCount;
            // name points into file.bytes, so file may move into the cache only after this.
            // Without a name in the source, "dir/Main.bas" shows as "Main".
            if (const std::optional<std::string_view> name = moduleNameOf(file.bytes))
                state.moduleName = decodeToUtf8(state.encoding, *name);
            else
                state.moduleName = displayPath(std::filesystem::path(m.path).stem().string());
            state.shownPath = displayPath(m.path);
            state.source.emplace(m.path);
            state.source->adopt(std::move(file));
            state.names = std::move(names);
            ok = true;
        }
    } catch (const std::bad_alloc &) {
        // Memory can run out after some fields are filled. Empty names are what make fetch refuse
        // the member, so they and the cache are dropped together.
        ok = false;
        state.names.clear();
        state.source.reset();
        reportReaderError(reporter, err::OutOfMemory, m.path);
    }
    if (!ok)
        state.openNote = ProjectListingNote{m.path, {}, false, std::move(reporter.messages)};
    return state.names;
}

ListingMember ProjectListing::member(std::size_t g) const
{
    ListingMember out;
    if (g >= m_members.size())
        return out;
    const MemberState &state = m_members[g];
    out.pathUtf8 = state.shownPath;
    out.moduleUtf8 = state.moduleName;
    out.lines = state.lines;
    out.encoding = state.encoding;
    out.start = true;
    return out;
}

GroupText ProjectListing::fetch(std::size_t g, std::size_t k)
{
    // An unopened or failed member has no names, so it is turned away here before source is
    // touched.
    if (g >= m_members.size() || k >= m_members[g].names.size())
        return {};
    MemberState &state = m_members[g];
    // Section 0 starts a new pass over the member: notes of an earlier pass are not counted twice,
    // and a read that failed then is tried again.
    if (k == 0) {
        state.unreadable = false;
        state.notes.clear();
    }
    if (state.unreadable)
        return {};
    if (!state.source) {
        GroupText gone;
        gone.source.status = SourceStatus::ReadFailed;
        gone.source.error = err::InvalidCall;
        return gone;
    }
    // Most sections are the member's own bytes as they stand: nothing to copy or to say.
    if (const std::optional<SectionView> view =
            state.source->view(state.names[k], state.occurrences[k], true)) {
        // held points into the cache's bytes and is good only until listed(g) frees them.
        GroupText text;
        text.source.status = SourceStatus::Ok;
        text.source.lines = view->lines;
        text.source.firstLine = view->firstLine;
        text.held = view->text;
        return text;
    }
    const std::string &path = state.resolved.path;
    HeldMessages reporter;
    SourceText text = state.source->fetch(state.names[k], reporter, state.occurrences[k], true);
    if (text.status == SourceStatus::ReadFailed) {
        // The member's other sections would only fail the same way: one note for it all.
        state.notes.push_back({path, {}, false, std::move(reporter.messages)});
        // With five sections and a failure at k = 2, sections 3 and 4 return at the check above
        // without a read.
        state.unreadable = true;
        return {};
    }
    if (!reporter.messages.empty())
        state.notes.push_back({path, state.names[k], false, std::move(reporter.messages)});
    return {std::move(text), std::nullopt};
}

// The names stay, so a later fetch passes the range check and ends at the InvalidCall branch.
void ProjectListing::listed(std::size_t g)
{
    if (g < m_members.size())
        m_members[g].source.reset();
}

// Rebuilt in one shared buffer at each call, incomplete() included: entries of an earlier result
// are gone after the next, and calls must not overlap.
const std::vector<ProjectListingNote> &ProjectListing::notes() const
{
    m_notes.clear();
    for (const MemberState &state : m_members) {
        if (state.openNote)
            m_notes.push_back(*state.openNote);
    }
    for (const MemberState &state : m_members)
        m_notes.insert(m_notes.end(), state.notes.begin(), state.notes.end());
    return m_notes;
}

bool ProjectListing::incomplete() const
{
    const std::vector<ProjectListingNote> &all = notes();
    return std::any_of(all.begin(), all.end(),
                       [](const ProjectListingNote &n) { return !n.missing; });
}

} // namespace tovrik
