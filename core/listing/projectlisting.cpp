#include "core/listing/projectlisting.h"

#include "core/index/parallelfor.h"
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

namespace {

/// What opening one member gave: its entry names, or why it is passed over.
struct OpenedMember
{
    ResolvedMember resolved;
    bool isSource = false; ///< a source member: listed, or noted when it cannot be
    bool missing = false;
    bool opened = false;
    std::vector<std::string> names;
    Encoding encoding = Encoding::Cp932;
    std::int32_t lines = 0;
    std::optional<std::string> moduleName;
    std::optional<SourceCache> source;
    std::vector<Message> messages;
};

} // namespace

ProjectListing::ProjectListing(const ProjectRecord &record, const OptionSettings &options,
                               EncodingChoice encoding)
{
    // Finding and opening are most of a project listing's reading, and each member's is its
    // own: both on the same threads.
    const std::vector<MemberEntry> &entries = record.MemberEntries;
    std::vector<OpenedMember> opened(entries.size());
    MemberFolders folders;
    parallelForEach(entries.size(), listingThreads(), [&](std::size_t i) {
        OpenedMember &out = opened[i];
        HeldMessages reporter;
        try {
            out.resolved = resolveMember(record.ProjectDir, entries[i], &folders, record.encoding);
            const ResolvedMember &m = out.resolved;
            out.isSource = isSourceKind(fileKindOfPath(m.path));
            if (!out.isSource)
                return;
            if (m.missing()) {
                out.missing = true;
                return;
            }
            // Read once: the scan and every section come from the same bytes.
            FileBytes file = readWholeFile(m.path);
            OpenedSource source = openSourceBytes(m.path, file, options, reporter, encoding);
            out.opened = source.ok();
            if (out.opened) {
                for (const ProcEntry &e : source.table)
                    out.names.emplace_back(e.Name);
                out.encoding = source.encoding;
                out.lines = source.lineCount;
                if (const std::optional<std::string_view> name = moduleNameOf(file.bytes))
                    out.moduleName = decodeToUtf8(out.encoding, *name);
                out.source.emplace(m.path);
                out.source->adopt(std::move(file));
            }
        } catch (const std::bad_alloc &) {
            out.opened = false;
            out.names.clear();
            reportReaderError(reporter, err::OutOfMemory, out.resolved.path);
        }
        out.messages = std::move(reporter.messages);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        OpenedMember &m = opened[i];
        if (!m.isSource)
            continue;
        const ResolvedMember &member = m.resolved;
        m_files.push_back(member.id);
        if (m.missing || !m.opened) {
            m_openNotes.push_back({member.path, {}, m.missing, std::move(m.messages)});
            continue;
        }
        m_starts.push_back(m_items.size());
        for (const std::size_t n : entryPlaces(m.names))
            m_occurrences.push_back(n);
        for (std::string &name : m.names) {
            m_items.push_back(std::move(name));
            m_owner.push_back(m_paths.size());
        }
        m_paths.push_back(member.path);
        m_encodings.push_back(m.encoding);
        m_lines.push_back(m.lines);
        MemberState &state = m_state.emplace_back();
        state.source = std::move(m.source);
        state.named = m.moduleName.has_value();
        if (state.named)
            state.moduleName = std::move(*m.moduleName);
        m_shownPaths.push_back(displayPath(member.path));
    }
}

ListingMember ProjectListing::member(std::size_t index) const
{
    ListingMember out;
    if (index >= m_items.size())
        return out;
    const std::size_t member = m_owner[index];
    const std::string &path = m_paths[member];
    out.pathUtf8 = m_shownPaths[member];
    out.lines = m_lines[member];
    out.encoding = m_encodings[member];
    const MemberState &state = m_state[member];
    out.moduleUtf8 = state.named ? state.moduleName
                                 : displayPath(std::filesystem::path(path).stem().string());
    out.start = index == m_starts[member];
    return out;
}

SourceText ProjectListing::fetch(std::size_t index)
{
    if (index >= m_items.size())
        return {};
    const std::size_t member = m_owner[index];
    MemberState &state = m_state[member];
    if (index == m_starts[member]) {
        state.unreadable = false;
        state.notes.clear();
    }
    if (state.unreadable)
        return {};
    if (!state.source) {
        SourceText gone;
        gone.status = SourceStatus::ReadFailed;
        gone.error = err::InvalidCall;
        return gone;
    }
    HeldMessages reporter;
    SourceText text = state.source->fetch(m_items[index], reporter, m_occurrences[index], true);
    if (text.status == SourceStatus::ReadFailed) {
        // The member's other sections would only fail the same way: one note for it all.
        state.notes.push_back({m_paths[member], {}, false, std::move(reporter.messages)});
        state.unreadable = true;
        return {};
    }
    if (!reporter.messages.empty())
        state.notes.push_back({m_paths[member], m_items[index], false, std::move(reporter.messages)});
    return text;
}

void ProjectListing::letGo(std::size_t g)
{
    if (g < m_state.size())
        m_state[g].source.reset();
}

const std::vector<ProjectListingNote> &ProjectListing::notes() const
{
    m_notes = m_openNotes;
    for (const MemberState &state : m_state)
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
