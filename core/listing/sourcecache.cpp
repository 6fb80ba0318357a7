#include "core/listing/sourcecache.h"

#include "core/project/filekinds.h"
#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/source/proctable.h"
#include "core/text/sjistext.h"

#include <new>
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
    m_byName.clear();
    m_index.reset();
    // Taken before the read: a change while reading makes the next call read again.
    if (!statOf(m_path, m_size, m_mtime))
        return false;
    try {
        m_file = readWholeFile(m_path);
        if (!m_file.ok())
            return false;
        m_index.emplace(m_file.bytes, hasObjectDefinition(fileKindOf(FileExtensionOf(m_path))));
        for (std::size_t i = 0; i < m_index->size(); ++i) {
            if ((*m_index)[i].kind == SectionKind::Procedure)
                m_byName.try_emplace(m_index->name(i), i);
        }
    } catch (const std::bad_alloc &) {
        // The extraction below tries once more on its own and says what it met.
        m_byName.clear();
        m_index.reset();
        m_file = {};
        return false;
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

SourceFetcher listingFetcher(SourceCache &cache, Reporter &reporter)
{
    return [&cache, &reporter](std::size_t, std::string_view name) {
        HeldMessages held;
        SourceText text = cache.fetch(name, held);
        if (text.status == SourceStatus::ReadFailed) {
            std::string said = readerErrorText(text.error);
            said += "\r\n" + displayPath(cache.path()) + "\r\n";
            appendCp932AsUtf8(said, Trim(name));
            reporter.showMessage({said, kAppTitle, MessageIcon::None});
            return text;
        }
        for (const Message &m : held.messages)
            reporter.showMessage(m);
        return text;
    };
}

} // namespace tovrik
