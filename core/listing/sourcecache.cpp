/*
 * Finds a section's text by name and occurrence in one file's indexed bytes. These come from
 * load(), which reads the path again once its size or time differ, or from adopt(), which pins
 * bytes already read. fetch freshens the index, lets lookUp turn the name into a section number,
 * and leaves what the index cannot answer to the extraction functions; view uses the same lookup
 * but copies nothing. listingFetcher wraps fetch as a listing's callback.
 */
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
    if (m_pinned)
        return m_loaded;
    // Compared for equality, not for newer: a file put back with an older time is read again too.
    long long size = 0;
    timespec mtime{};
    return m_loaded && statOf(m_path, size, mtime) && size == m_size &&
           mtime.tv_sec == m_mtime.tv_sec && mtime.tv_nsec == m_mtime.tv_nsec;
}

bool SourceCache::load()
{
    m_loaded = false;
    // Taken before the read: a change while reading makes the next call read again.
    if (!statOf(m_path, m_size, m_mtime))
        return false;
    return index(readWholeFile(m_path));
}

// On failure the cache stays unpinned and unloaded, so the next fetch goes to load() and the path.
bool SourceCache::adopt(FileBytes file)
{
    m_pinned = index(std::move(file));
    return m_pinned;
}

bool SourceCache::index(FileBytes file)
{
    m_loaded = false;
    // The map's keys are views and m_entries is built from m_index, so all three go before the
    // bytes are replaced.
    m_byName.clear();
    m_entries.reset();
    m_index.reset();
    try {
        m_file = std::move(file);
        if (!m_file.ok())
            return false;
        m_index.emplace(m_file.bytes, hasObjectDefinition(fileKindOf(FileExtensionOf(m_path))));
        m_crLfLines = endsEveryLineWithCrLf(m_file.bytes);
        // try_emplace keeps the first: with "Foo" at sections 2 and 5 the map holds 2, and 5 is
        // reached only by occurrence.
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

// m_index must be set. section is written only for Found, and a pseudo-entry is found by name
// alone, whatever the occurrence.
SourceCache::Lookup SourceCache::lookUp(std::string_view wanted, std::size_t occurrence,
                                        std::size_t &section)
{
    if (isPseudoEntryName(wanted)) {
        for (std::size_t i = 0; i < m_index->size(); ++i) {
            if (m_index->name(i) == wanted) {
                section = i;
                return Lookup::Found;
            }
        }
        return Lookup::Elsewhere;
    }
    std::optional<std::size_t> found;
    if (occurrence == kFirstOfName) {
        if (const auto at = m_byName.find(wanted); at != m_byName.end())
            found = at->second;
    } else {
        try {
            // Kept until index() drops it; after a failure the next call tries again.
            if (!m_entries)
                m_entries.emplace(*m_index);
        } catch (const std::bad_alloc &) {
            m_entries.reset();
            return Lookup::Elsewhere;
        }
        found = m_entries->find(wanted, occurrence);
    }
    if (!found)
        return Lookup::None;
    section = *found;
    return Lookup::Found;
}

SourceText SourceCache::fetch(std::string_view name, Reporter &reporter, std::size_t occurrence,
                              bool whole)
{
    if (!fresh() && !load()) // the extraction says what went wrong
        return GetProcSource(name, m_path, reporter, nullptr, occurrence);
    const std::string_view wanted = Trim(name);
    std::size_t section = 0;
    switch (lookUp(wanted, occurrence, section)) {
    case Lookup::Found:
        return GetSectionSource(*m_index, section, m_path, reporter, whole);
    case Lookup::None:
        return {};
    case Lookup::Elsewhere:
        break;
    }
    // Not one of this kind of file's: the extraction says what it is.
    if (isPseudoEntryName(wanted))
        return GetProcSourceFrom(name, m_file.bytes, m_path, reporter);
    // Left for a lookup that lacked memory for the entry places: this goes by the path, not by the
    // index.
    return GetProcSource(name, m_path, reporter, nullptr, occurrence);
}

std::optional<SectionView> SourceCache::view(std::string_view name, std::size_t occurrence,
                                             bool whole)
{
    // Only pinned bytes will do: load() could replace the others under a view already given out.
    // The line ends must be CR LF because the text goes out as it stands.
    if (!m_pinned || !m_loaded || !m_crLfLines)
        return std::nullopt;
    std::size_t i = 0;
    if (lookUp(Trim(name), occurrence, i) != Lookup::Found)
        return std::nullopt;
    const Section &s = (*m_index)[i];
    if (s.kind == SectionKind::ObjectDefinition)
        return std::nullopt; // a summary, not the lines
    // The lines fetch would join, each already ending as it would end them.
    const std::size_t end = m_index->endOf(i, whole);
    // A section from 100 to 160 with three lines gives 60 bytes starting at 100, and three '\n'
    // are counted, one for each line.
    const std::string_view text = m_index->bytes().substr(s.begin, end - s.begin);
    return SectionView{text, static_cast<std::int32_t>(countByte(text, '\n')), m_index->firstLine(i)};
}

ListingPlaces wholeFilePlaces(const std::vector<std::string> &items)
{
    return {entryPlaces(items), true};
}

// cache and reporter are held by reference and must outlive the fetcher; places moves into it.
SourceFetcher listingFetcher(SourceCache &cache, Reporter &reporter, ListingPlaces places)
{
    return [&cache, &reporter, places = std::move(places)](std::size_t index,
                                                            std::string_view name) {
        HeldMessages held;
        // With the default places the list is empty, so each item falls to the first section of
        // its name.
        const std::size_t occurrence =
            index < places.occurrences.size() ? places.occurrences[index] : kFirstOfName;
        SourceText text = cache.fetch(name, held, occurrence, places.whole);
        if (text.status == SourceStatus::ReadFailed) {
            reporter.showMessage({sectionErrorText(text.error, cache.path(), name), kAppTitle,
                                  MessageIcon::None});
            return text;
        }
        for (const Message &m : held.messages)
            reporter.showMessage(m);
        return text;
    };
}

} // namespace tovrik
