#include "core/listing/sourcecache.h"

#include "core/reporter.h"
#include "core/source/procprefix.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"

#include <sys/stat.h>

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
    m_headers.clear();
    m_lines.clear();
    // Taken before the read: a change while reading makes the next call read again.
    if (!statOf(m_path, m_size, m_mtime))
        return false;
    m_file = readWholeFile(m_path);
    if (!m_file.ok())
        return false;
    m_lines = splitLines(m_file.bytes);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (const auto name = headerName(m_lines[i].text))
            m_headers.try_emplace(*name, i);
    }
    ++m_loads;
    m_loaded = true;
    return true;
}

SourceText SourceCache::procedure(std::string_view name) const
{
    const auto found = m_headers.find(name);
    if (found == m_headers.end())
        return {};
    const std::size_t header = found->second;
    std::size_t first = header;
    while (first > 0 && startsWith(m_lines[first - 1].text, "'"))
        --first;
    std::size_t last = header;
    if (!endsWithProcedureEnd(m_lines[header].text)) {
        last = m_lines.size() - 1;
        for (std::size_t k = header + 1; k < m_lines.size(); ++k) {
            if (isProcedureEnd(m_lines[k].text)) {
                last = k;
                break;
            }
        }
    }

    SourceText out;
    std::size_t bytes = 0;
    for (std::size_t k = first; k <= last; ++k)
        bytes += m_lines[k].text.size() + 2;
    if (bytes > kTextLimit) {
        out.status = SourceStatus::TooLarge;
        out.error = err::StringTooLong;
        return out;
    }
    out.status = SourceStatus::Ok;
    out.text.reserve(bytes);
    for (std::size_t k = first; k <= last; ++k) {
        const std::string_view trimmed = Trim(m_lines[k].text);
        if (!trimmed.empty()) {
            ++out.lineCount;
            if (trimmed.front() == '\'')
                ++out.commentCount;
        }
        out.text.append(m_lines[k].text);
        out.text.append("\r\n");
    }
    return out;
}

SourceText SourceCache::fetch(std::string_view name, Reporter &reporter)
{
    const std::string_view wanted = Trim(name);
    // The object summary and the declarations come once per listing: the extraction's own.
    if (wanted.empty() || wanted.front() == '[' || wanted.front() == '<' ||
        (!fresh() && !load()))
        return GetProcSource(name, m_path, reporter);
    SourceText out = procedure(wanted);
    if (out.status == SourceStatus::TooLarge)
        reporter.showMessage({readerErrorText(err::StringTooLong), kAppTitle, MessageIcon::None});
    return out;
}

} // namespace tovrik
