#pragma once
// The sections of one source file for a listing of many of them: the file is read and
// where each procedure starts noted once, and read again only when it changes.

#include "core/source/extract.h"
#include "core/text/textfile.h"

#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovrik {

class Reporter;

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

private:
    bool fresh() const;
    bool load();

    std::string m_path;
    bool m_loaded = false;
    long long m_size = -1;
    timespec m_mtime{};
    FileBytes m_file;
    /// Bytes of the file that hold the text of each procedure name (its first header counts).
    struct Range
    {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    std::unordered_map<std::string_view, Range> m_starts;
    int m_loads = 0;
};

} // namespace tovrik
