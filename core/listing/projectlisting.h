#pragma once
// A whole project as one listing: the sections of every source member, one after another.

#include "core/listing/listing.h"
#include "core/listing/sourcecache.h"
#include "core/reporter.h"
#include "core/source/extract.h"
#include "core/text/fileencoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct OptionSettings;
struct ProjectRecord;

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
/// then says so. Each member is read once, when the listing is made, and listed whole from
/// those bytes: every line of it, once, however the file changes meanwhile.
class ProjectListing
{
public:
    /// Finds and opens every source member of record (sourceMembers) as the file opener
    /// does, sorted as options say, each in the page encoding names, or in the one its start
    /// tells.
    ProjectListing(const ProjectRecord &record, const OptionSettings &options,
                   EncodingChoice encoding = {});

    /// The files of the source members as they were found, there or not (zero ids), so that
    /// an output can be refused that would replace one.
    const std::vector<FileId> &memberFiles() const { return m_files; }

    /// The section names of every member, in member order (CP932).
    const std::vector<std::string> &items() const { return m_items; }

    /// The text of items()[index], from the bytes read when the member was opened. A section
    /// that cannot be listed gives an empty text that lists nothing, not even a page of its
    /// own. Two members may be fetched at once, on threads of their own (groupStarts), each
    /// member's sections in order.
    SourceText fetch(std::size_t index);

    /// The member of items()[index], for the listing's pages (ListingRun::member); safe
    /// beside fetch of another member.
    ListingMember member(std::size_t index) const;

    /// The first item of each member, for ListingRun::groupStarts.
    const std::vector<std::size_t> &groupStarts() const { return m_starts; }

    /// Frees the bytes of member g (of groupStarts) once no fetch needs them again
    /// (ListingRun::groupListed); a later fetch of its items fails with error 5.
    void letGo(std::size_t g);

    /// What was passed over, in member order (missing, refused and unreadable members).
    const std::vector<ProjectListingNote> &notes() const;
    /// A member or a section that is there could not be listed.
    bool incomplete() const;

private:
    /// One member as read, and what fetch learns of it; touched only by the thread fetching
    /// that member.
    struct MemberState
    {
        std::optional<SourceCache> source; ///< the bytes read when the member was opened
        std::string moduleName; ///< its VB name (UTF-8), when named
        bool named = false;
        bool unreadable = false; ///< a read failed: its other sections are passed over
        std::vector<ProjectListingNote> notes;
    };

    std::vector<std::string> m_items;
    std::vector<std::size_t> m_owner; ///< the member of each item
    std::vector<std::size_t> m_occurrences; ///< of each item's name within its member
    std::vector<std::size_t> m_starts;      ///< the first item of each member
    std::vector<std::string> m_paths;
    std::vector<std::string> m_shownPaths;  ///< each member's path as UTF-8, to show
    std::vector<Encoding> m_encodings;      ///< what each member is read in
    std::vector<std::int32_t> m_lines;      ///< each member's line count
    std::vector<ProjectListingNote> m_openNotes; ///< what opening the members met
    std::vector<FileId> m_files;
    std::vector<MemberState> m_state;
    mutable std::vector<ProjectListingNote> m_notes;
};

} // namespace tovrik
