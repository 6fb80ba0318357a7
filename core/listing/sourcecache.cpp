#include "core/listing/sourcecache.h"

#include "core/project/filekinds.h"
#include "core/source/proctable.h"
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
    m_byName.clear();
    m_index.reset();
    // Taken before the read: a change while reading makes the next call read again.
    if (!statOf(m_path, m_size, m_mtime))
        return false;
    m_file = readWholeFile(m_path);
    if (!m_file.ok())
        return false;
    m_index.emplace(m_file.bytes, hasObjectDefinition(fileKindOf(FileExtensionOf(m_path))));
    for (std::size_t i = 0; i < m_index->size(); ++i) {
        if ((*m_index)[i].kind == SectionKind::Procedure)
            m_byName.try_emplace(m_index->name(i), i);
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
    if (isPseudoEntryName(wanted)) {
        for (std::size_t i = 0; i < m_index->size(); ++i) {
            if (m_index->name(i) == wanted)
                return GetSectionSource(*m_index, i, m_path, reporter);
        }
        // Not one of this kind of file's: the extraction says what it is.
        return GetProcSourceFrom(name, m_file.bytes, m_path, reporter);
    }
    const auto found = m_byName.find(wanted);
    if (found == m_byName.end())
        return {};
    return GetSectionSource(*m_index, found->second, m_path, reporter);
}

} // namespace tovrik
