#include "core/listing/projectlisting.h"

#include "core/programstate.h"
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/source/modulename.h"
#include "core/source/opensource.h"
#include "core/text/codec.h"

#include <filesystem>

namespace tovrik {

ProjectListing::ProjectListing(const ProjectRecord &record, const OptionSettings &options,
                               EncodingChoice encoding)
    : ProjectListing(sourceMembers(record), options, encoding)
{
}

ProjectListing::ProjectListing(const std::vector<ResolvedMember> &members,
                               const OptionSettings &options, EncodingChoice encoding)
{
    for (const ResolvedMember &m : members) {
        if (m.missing()) {
            m_notes.push_back({m.path, {}, true, {}});
            continue;
        }
        HeldMessages reporter;
        OpenedSource opened = openSourceFile(m.path, options, reporter, encoding);
        if (!opened.ok()) {
            m_notes.push_back({m.path, {}, false, std::move(reporter.messages)});
            m_incomplete = true;
            continue;
        }
        std::vector<std::string> names;
        for (const ProcEntry &e : opened.table)
            names.emplace_back(e.Name);
        for (const std::size_t n : entryOccurrences(names))
            m_occurrences.push_back(n);
        for (std::string &name : names) {
            m_items.push_back(std::move(name));
            m_owner.push_back(m_paths.size());
        }
        m_paths.push_back(m.path);
        m_encodings.push_back(opened.encoding);
        m_lines.push_back(opened.lineCount);
    }
    m_cachedMember = m_paths.size();
}

ListingMember ProjectListing::member(std::size_t index) const
{
    ListingMember out;
    if (index >= m_items.size())
        return out;
    const std::size_t member = m_owner[index];
    const std::string &path = m_paths[member];
    out.pathUtf8 = displayPath(path);
    out.lines = m_lines[member];
    out.encoding = m_encodings[member];
    // Its VB name from the bytes fetch has just read, else the file's stem.
    if (m_moduleOf != member && member == m_cachedMember && m_source) {
        const std::optional<std::string_view> name = moduleNameOf(m_source->bytes());
        m_moduleName = name ? decodeToUtf8(out.encoding, *name)
                            : displayPath(std::filesystem::path(path).stem().string());
        m_moduleOf = member;
    }
    out.moduleUtf8 = m_moduleOf == member
                         ? m_moduleName
                         : displayPath(std::filesystem::path(path).stem().string());
    out.start = index == 0 || m_owner[index - 1] != member;
    return out;
}

SourceText ProjectListing::fetch(std::size_t index)
{
    if (index >= m_items.size())
        return {};
    const std::size_t member = m_owner[index];
    if (member == m_unreadable)
        return {};
    // One source cache at a time: the member changes only between two of its runs of
    // sections.
    if (member != m_cachedMember) {
        m_source.emplace(m_paths[member]);
        m_cachedMember = member;
    }
    HeldMessages reporter;
    SourceText text = m_source->fetch(m_items[index], reporter, m_occurrences[index], true);
    if (text.status == SourceStatus::ReadFailed) {
        // The member's other sections would only fail the same way: one note for it all.
        m_notes.push_back({m_paths[member], {}, false, std::move(reporter.messages)});
        m_incomplete = true;
        m_unreadable = member;
        return {};
    }
    if (!reporter.messages.empty()) {
        m_notes.push_back({m_paths[member], m_items[index], false, std::move(reporter.messages)});
        m_incomplete = true;
    }
    return text;
}

} // namespace tovrik
