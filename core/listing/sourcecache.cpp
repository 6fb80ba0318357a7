#include "core/listing/sourcecache.h"

#include "core/source/procprefix.h"
#include "core/source/proctable.h"
#include "core/text/sjistext.h"

#include <sys/stat.h>
#include <vector>

namespace tovrik {
namespace {

bool statOf(const std::string &path, long long &size, timespec &mtime)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<long long>(st.st_size);
    mtime = st.st_mtim;
    return true;
}

} // namespace

bool SourceCache::fresh() const
{
    long long size = 0;
    timespec mtime{};
    return m_loaded && statOf(m_path, size, mtime) && size == m_size &&
           mtime.tv_sec == m_mtime.tv_sec && mtime.tv_nsec == m_mtime.tv_nsec;
}

bool SourceCache::load()
{
    m_loaded = false;
    m_starts.clear();
    // Taken before the read: a change while reading makes the next call read again.
    if (!statOf(m_path, m_size, m_mtime))
        return false;
    m_file = readWholeFile(m_path);
    if (!m_file.ok())
        return false;
    // Where each procedure's text starts (its header, or the comment lines right above it)
    // and a bound for where it ends: the line after the next end line, which the extraction
    // stops at, or the end of the file. The bound keeps each extraction to its own lines.
    constexpr std::size_t none = std::string_view::npos;
    std::size_t commentsFrom = none;
    std::vector<std::string_view> open;
    LineReader reader(m_file.bytes);
    for (Line line; reader.next(line);) {
        const std::size_t after = line.offset + line.text.size() +
                                  static_cast<std::size_t>(line.endLength);
        if (const auto name = headerName(line.text)) {
            const std::size_t start = commentsFrom != none ? commentsFrom : line.offset;
            if (m_starts.try_emplace(*name, Range{start, m_file.bytes.size()}).second)
                open.push_back(*name);
        } else if (isProcedureEnd(line.text)) {
            for (const std::string_view n : open)
                m_starts[n].end = after;
            open.clear();
        }
        if (!startsWith(line.text, "'"))
            commentsFrom = none;
        else if (commentsFrom == none)
            commentsFrom = line.offset;
    }
    ++m_loads;
    m_loaded = true;
    return true;
}

SourceText SourceCache::fetch(std::string_view name, Reporter &reporter)
{
    if (!fresh() && !load())
        return GetProcSource(name, m_path, reporter); // says what went wrong
    const std::string_view wanted = Trim(name);
    std::string_view bytes = m_file.bytes;
    if (!wanted.empty() && !isPseudoEntryName(wanted)) {
        const auto found = m_starts.find(wanted);
        if (found == m_starts.end())
            return {};
        // The extraction finds the header at once from there.
        bytes = bytes.substr(found->second.start, found->second.end - found->second.start);
    }
    return GetProcSourceFrom(name, bytes, m_path, reporter);
}

} // namespace tovrik
