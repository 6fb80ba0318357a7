#pragma once
// The sections of one source file for a listing of many of them: the file is read and its
// sections indexed once, and read again only when it changes.

#include "core/listing/listing.h"
#include "core/source/extract.h"
#include "core/source/sectionindex.h"
#include "core/reporter.h"
#include "core/text/textfile.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrik {

/// Keeps what the core says, for a caller that decides afterwards how to tell it.
class HeldMessages : public Reporter
{
public:
    void showMessage(const Message &message) override { messages.push_back(message); }
    void setBusy(bool) override {}

    std::vector<Message> messages;
};

/// A section's text where it lies in the bytes a cache holds.
struct SectionView
{
    std::string_view text;      ///< whole lines, each ending with CR LF
    std::int32_t lines = 0;
    std::int32_t firstLine = 0; ///< the file's number of its first line
};

class SourceCache
{
public:
    explicit SourceCache(std::string path) : m_path(std::move(path)) {}

    /// A cache of file as already read from path, never read again: every section comes
    /// from these bytes, however the file changes meanwhile. False when they cannot be
    /// indexed (out of memory); fetch then reads the file itself.
    bool adopt(FileBytes file);

    /// What GetProcSource(name, path, occurrence) gives now; with whole, the section as a
    /// listing of the whole file takes it (SectionIndex::wholeEnd). The index is kept while
    /// the file's size and modification time (to the nanosecond) stay the same, so every
    /// call still sees the file as it is at that moment.
    SourceText fetch(std::string_view name, Reporter &reporter,
                     std::size_t occurrence = kFirstOfName, bool whole = false);

    /// fetch's text without a copy, when it is the adopted bytes as they stand: a section
    /// other than the object definition, of a file whose every line ends with CR LF. It
    /// lasts as long as the bytes do. Nothing when fetch must make the text, or finds none.
    std::optional<SectionView> view(std::string_view name, std::size_t occurrence = kFirstOfName,
                                    bool whole = false);

    /// The file's bytes as last read by fetch; empty before the first.
    std::string_view bytes() const { return m_loaded ? m_file.bytes : std::string_view(); }

    /// Times the file was read and indexed (for tests).
    int loads() const { return m_loads; }
    const std::string &path() const { return m_path; }

private:
    enum class Lookup { Found, None, Elsewhere };
    /// The section of the index that wanted (trimmed) and occurrence name, in section.
    /// Elsewhere: fetch takes it another way (a pseudo-entry this kind of file lacks, or no
    /// memory for the places of the entries).
    Lookup lookUp(std::string_view wanted, std::size_t occurrence, std::size_t &section);
    bool fresh() const;
    bool load();
    /// Indexes file's bytes, kept as the cache's.
    bool index(FileBytes file);

    std::string m_path;
    bool m_loaded = false;
    long long m_size = -1;
    timespec m_mtime{};
    FileBytes m_file;
    std::optional<SectionIndex> m_index;
    std::optional<EntrySections> m_entries; ///< made when a section is first asked by place
    /// The section of each procedure name (its first header counts).
    std::unordered_map<std::string_view, std::size_t> m_byName;
    int m_loads = 0;
    bool m_pinned = false; ///< adopted bytes: fresh whatever the file is now
    bool m_crLfLines = false; ///< every line of the bytes ends with CR LF
};

/// Which section each item of a listing is. Without occurrences an item is the first section
/// of its name (a name typed by a user); with them item i is the section of the
/// occurrences[i]-th entry of its name. whole: the items are every entry of the file, and
/// each takes the lines after it that no section holds.
struct ListingPlaces
{
    std::vector<std::size_t> occurrences;
    bool whole = false;
};

/// The places of a listing of every entry of a file, items in list order.
ListingPlaces wholeFilePlaces(const std::vector<std::string> &items);

/// The fetcher of a listing of cache's file. A section that cannot be read is told in one
/// message, the reader's with the file and the section named below it; the listing then
/// stops (PrintListing ends on a read failure).
SourceFetcher listingFetcher(SourceCache &cache, Reporter &reporter, ListingPlaces places = {});

} // namespace tovrik
