#pragma once
// The sections of one source file for a listing of many of them: the file is read and its
// sections indexed once, and read again only when it changes.

#include "core/source/extract.h"
#include "core/source/sectionindex.h"
#include "core/text/textfile.h"

#include <ctime>
#include <optional>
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
    std::optional<SectionIndex> m_index;
    /// The section of each procedure name (its first header counts).
    std::unordered_map<std::string_view, std::size_t> m_byName;
    int m_loads = 0;
};

} // namespace tovrik
