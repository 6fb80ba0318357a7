#pragma once
// A whole project as one listing: the sections of every source member, one after another.

#include "core/listing/listing.h"
#include "core/listing/sourcecache.h"
#include "core/reporter.h"
#include "core/source/extract.h"
#include "core/text/fileencoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct OptionSettings;
struct ProjectRecord;
struct ResolvedMember;

/// Something the listing of a project passed over.
struct ProjectListingNote
{
    std::string path;              ///< the member's native path
    std::string section;           ///< the section (CP932); empty for the member as a whole
    bool missing = false;          ///< the member is not there, so it was skipped
    std::vector<Message> messages; ///< what the core said about it
};

/// The items of a project's listing and their texts. A missing member is noted and skipped.
/// A member that is there but cannot be listed (refused, unreadable) is noted with the
/// reason and left out, so one bad file does not cost the listing of the rest; incomplete()
/// then says so. Each member is listed whole: every line of it, once. A member whose file cannot be read while
/// its sections are listed (gone, out of memory) is noted once and its other sections are
/// passed over.
class ProjectListing
{
public:
    /// Opens every source member of record as the file opener does, sorted as options say,
    /// each in the page encoding names, or in the one its start tells.
    ProjectListing(const ProjectRecord &record, const OptionSettings &options,
                   EncodingChoice encoding = {});
    /// The same over the project's source members, already resolved (sourceMembers).
    ProjectListing(const std::vector<ResolvedMember> &members, const OptionSettings &options,
                   EncodingChoice encoding = {});

    /// The section names of every member, in member order (CP932).
    const std::vector<std::string> &items() const { return m_items; }

    /// The text of items()[index]. A section that cannot be listed gives an empty text that
    /// lists nothing, not even a page of its own. Each member's file is read once while the
    /// builder goes through its sections in order.
    SourceText fetch(std::size_t index);

    /// The member of items()[index], for the listing's pages (ListingRun::member).
    ListingMember member(std::size_t index) const;

    const std::vector<ProjectListingNote> &notes() const { return m_notes; }
    /// A member or a section that is there could not be listed.
    bool incomplete() const { return m_incomplete; }

private:
    std::vector<std::string> m_items;
    std::vector<std::size_t> m_owner; ///< the member of each item
    std::vector<std::size_t> m_occurrences; ///< of each item's name within its member
    std::vector<std::string> m_paths;
    std::vector<Encoding> m_encodings;      ///< what each member is read in
    std::vector<std::int32_t> m_lines;      ///< each member's line count
    /// The member m_moduleName names, read once from its bytes: a form's head can be long.
    mutable std::size_t m_moduleOf = static_cast<std::size_t>(-1);
    mutable std::string m_moduleName;
    std::vector<ProjectListingNote> m_notes;
    bool m_incomplete = false;
    std::size_t m_cachedMember = 0;
    std::size_t m_unreadable = static_cast<std::size_t>(-1); ///< the member that failed a read
    std::optional<SourceCache> m_source;
};

} // namespace tovrik
