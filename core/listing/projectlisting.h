#pragma once
// A whole project as one listing: the sections of every source member, one after another.

#include "core/listing/listing.h"
#include "core/listing/sourcecache.h"
#include "core/project/memberpath.h"
#include "core/reporter.h"
#include "core/source/extract.h"
#include "core/text/fileencoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

/// The groups of a project's listing: its source members, each read and opened when the
/// listing reaches it, on the thread that builds it. A missing member is noted and lists
/// nothing. A member that is there but cannot be listed (refused, unreadable) is noted with
/// the reason and lists nothing, so one bad file does not cost the listing of the rest;
/// incomplete() then says so. Each member is read once and listed whole from those bytes:
/// every line of it, once, however the file changes meanwhile.
class ProjectListing : public ListingGroups
{
public:
    /// Finds every source member of record (sourceMembers) as the file opener does; each is
    /// opened, sorted as options say, in the page encoding names or in the one its start
    /// tells.
    ProjectListing(const ProjectRecord &record, const OptionSettings &options,
                   EncodingChoice encoding = {});

    /// The files of the source members as they were found, there or not (zero ids), so that
    /// an output can be refused that would replace one.
    std::vector<FileId> memberFiles() const;

    std::size_t count() const override { return m_members.size(); }
    /// The section names of member g (CP932), read and scanned at the first call.
    std::span<const std::string> open(std::size_t g) override;
    ListingMember member(std::size_t g) const override;
    /// The text of item k of member g, from the bytes read when it was opened. A section
    /// that cannot be listed gives an empty text that lists nothing, not even a page of its
    /// own; after listed(g), error 5.
    GroupText fetch(std::size_t g, std::size_t k) override;
    /// Frees member g's bytes: no fetch needs them again.
    void listed(std::size_t g) override;

    /// What was passed over, in member order (missing, refused and unreadable members), then
    /// what fetching met.
    const std::vector<ProjectListingNote> &notes() const;
    /// A member or a section that is there could not be listed.
    bool incomplete() const;

private:
    /// One member, touched only by the thread opening or fetching it.
    struct MemberState
    {
        ResolvedMember resolved;
        bool opened = false;
        std::vector<std::string> names;
        std::vector<std::size_t> occurrences; ///< of each name among the member's entries
        Encoding encoding = Encoding::Cp932;
        std::int32_t lines = 0;
        std::string shownPath; ///< the path as UTF-8, to show
        std::string moduleName; ///< its VB name (UTF-8), or the file's stem
        std::optional<SourceCache> source; ///< the bytes read when the member was opened
        bool unreadable = false; ///< a read failed: its other sections are passed over
        std::optional<ProjectListingNote> openNote; ///< why it lists nothing
        std::vector<ProjectListingNote> notes;       ///< what fetching met
    };

    OptionSettings m_options;
    EncodingChoice m_encoding;
    std::vector<MemberState> m_members;
    mutable std::vector<ProjectListingNote> m_notes;
};

} // namespace tovrik
