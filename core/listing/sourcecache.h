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

class SourceCache
{
public:
    explicit SourceCache(std::string path) : m_path(std::move(path)) {}

    /// What GetProcSource(name, path) gives now. The index is kept while the file's size
    /// and modification time (to the nanosecond) stay the same, so every call still sees
    /// the file as it is at that moment.
    SourceText fetch(std::string_view name, Reporter &reporter);

    /// Times the file was read and indexed (for tests).
    int loads() const { return m_loads; }
    const std::string &path() const { return m_path; }

private:
    bool fresh() const;
    bool load();

    std::string m_path;
    bool m_loaded = false;
    long long m_size = -1;
    timespec m_mtime{};
    FileBytes m_file;
    std::optional<SectionIndex> m_index;
    /// The section of each procedure name (its first header counts).
    std::unordered_map<std::string_view, std::size_t> m_byName;
    int m_loads = 0;
};

/// The fetcher of a listing of cache's file. A section that cannot be read is told in one
/// message, the reader's with the file and the section named below it; the listing then
/// stops (PrintListing ends on a read failure).
SourceFetcher listingFetcher(SourceCache &cache, Reporter &reporter);

} // namespace tovrik
