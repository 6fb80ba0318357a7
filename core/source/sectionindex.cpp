#include "core/source/sectionindex.h"

#include "core/source/procprefix.h"
#include "core/source/proctable.h"
#include "core/source/reader.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace tovrik {
namespace {

constexpr std::size_t kOpen = std::string_view::npos;

/// The line that closes the object definition: "END" in any case, spaces after it.
bool endsObjectDefinition(std::string_view line)
{
    const std::string_view t = RTrim(line);
    return t.size() == 3 && UCase(t) == "END";
}

/// Where the declarations stop: a procedure header, or any line whose code names Sub or
/// Function outside a Declare (an indented header, "Sub Main" without its parentheses).
bool endsDeclarations(std::string_view line)
{
    if (headerName(line))
        return true;
    std::string code = codePart(line);
    TabsToSpaces(code);
    const std::string spaced = " " + std::string(Trim(code));
    const bool names = findAtCharStart(spaced, " Sub ") != std::string::npos
                       || findAtCharStart(spaced, " Function ") != std::string::npos;
    return names && !containsWord(code, "Declare");
}

/// The name of the entry the list scan makes of a line (trimmed), if it makes one; scratch
/// holds the line with its tabs as spaces.
std::optional<std::string_view> entryNameOf(std::string_view text, std::string &scratch)
{
    std::size_t nameByte = 0;
    std::size_t parenByte = 0;
    if (!entryLine(text, scratch, nameByte, parenByte))
        return std::nullopt;
    return Trim(std::string_view(scratch).substr(nameByte, parenByte - nameByte));
}

} // namespace

/// The one pass over a file's lines, a line at a time. With only, it keeps no procedure but
/// the one asked for and wants no more lines as soon as that section is whole: the first
/// of that name, or, with an occurrence, the one the list's entry at that place stands for.
class SectionWalk
{
public:
    SectionWalk(bool objectDefinition, const std::string_view *only, std::vector<Section> &out,
                std::size_t occurrence = kFirstOfName, std::vector<std::int32_t> *lines = nullptr,
                std::vector<std::string_view> *names = nullptr)
        : m_out(out), m_only(only), m_wantsObject(only && *only == kObjectDefinitionName),
          m_wantsDeclarations(only && *only == kDeclareSectionName),
          m_wantsProcedure(only && !m_wantsObject && !m_wantsDeclarations),
          m_occurrence(occurrence), m_lines(lines), m_names(names)
    {
        if (objectDefinition) {
            m_objectAt = out.size();
            out.push_back({SectionKind::ObjectDefinition, 0, 0, kOpen});
            note(1, kObjectDefinitionName);
        }
        m_declarationsAt = out.size();
        const std::size_t declarationsBegin = objectDefinition ? kOpen : 0;
        out.push_back({SectionKind::Declarations, declarationsBegin, declarationsBegin, kOpen});
        note(1, kDeclareSectionName);
        m_firstProcedure = m_firstOpen = out.size();
        m_phase = objectDefinition ? Phase::ObjectDefinition : Phase::Declarations;
        m_done = m_wantsObject && !objectDefinition;
    }

    /// Takes the next line, its offset counted from the file's start; false once no more
    /// lines are wanted.
    bool take(const Line &line)
    {
        if (m_done)
            return false;
        const std::string_view text = line.text;
        const std::size_t after =
            line.offset + text.size() + static_cast<std::size_t>(line.endLength);
        ++m_lineNumber;
        m_done = step(line, after);
        return !m_done;
    }

    /// What is still open runs to the end of the file, size bytes long.
    void finish(std::size_t size)
    {
        for (std::size_t i = 0; i < m_out.size(); ++i) {
            Section &s = m_out[i];
            if (s.begin == kOpen) {
                s.begin = s.header = size;
                if (m_lines)
                    (*m_lines)[i] = m_lineNumber + 1;
            }
            if (s.end == kOpen)
                s.end = size;
        }
    }

    bool inDeclarations() const { return m_phase == Phase::Declarations; }
    /// Where the run of comment lines just taken begins, or npos after any other line.
    std::size_t commentsFrom() const { return m_commentsFrom; }
    const Section &declarations() const { return m_out[m_declarationsAt]; }
    /// The procedure asked for, once its header is taken.
    const Section *procedure() const
    {
        return m_out.size() > m_firstProcedure ? &m_out.back() : nullptr;
    }

private:
    enum class Phase { ObjectDefinition, Declarations, Procedures };

    /// The section just added: the number of its first line, and its name.
    void note(std::int32_t number, std::string_view name)
    {
        if (m_lines)
            m_lines->push_back(number);
        if (m_names)
            m_names->push_back(name);
    }

    /// One line; true when the section asked for is whole.
    bool step(const Line &line, std::size_t after)
    {
        const std::string_view text = line.text;
        std::vector<Section> &out = m_out;
        if (m_phase == Phase::ObjectDefinition) {
            if (endsObjectDefinition(text)) {
                out[m_objectAt].end = after;
                out[m_declarationsAt].begin = out[m_declarationsAt].header = after;
                if (m_lines)
                    (*m_lines)[m_declarationsAt] = m_lineNumber + 1;
                m_phase = Phase::Declarations;
                if (m_wantsObject)
                    return true;
            }
        } else if (m_phase == Phase::Declarations && endsDeclarations(text)) {
            // The comment lines right above the first procedure belong to that procedure.
            out[m_declarationsAt].end = m_commentsFrom != kOpen ? m_commentsFrom : line.offset;
            m_phase = Phase::Procedures;
            if (m_wantsDeclarations)
                return true;
        }

        // A header is also a line the list scan makes an entry of, so that every procedure
        // has its entry and the entries can be matched to the sections in file order.
        auto name = headerName(text);
        const bool byPlace = m_wantsProcedure && m_occurrence != kFirstOfName;
        std::optional<std::string_view> entry;
        if (name || byPlace) {
            entry = entryNameOf(text, m_scratch);
            if (!entry)
                name.reset();
        }
        bool wanted = false;
        if (byPlace) {
            if (entry && *entry == *m_only && m_seen++ == m_occurrence) {
                if (!name)
                    return true; // that entry is no procedure of its own (an Event, a Declare)
                wanted = out.size() == m_firstProcedure;
            }
        } else {
            wanted = m_wantsProcedure && name && out.size() == m_firstProcedure && *name == *m_only;
        }
        if (name) {
            if (!m_only || wanted) {
                const bool comments = m_commentsFrom != kOpen;
                out.push_back({SectionKind::Procedure, comments ? m_commentsFrom : line.offset,
                               line.offset, endsWithProcedureEnd(text) ? after : kOpen});
                note(comments ? m_commentsLine : m_lineNumber, *name);
            }
        } else if (isProcedureEnd(text)) {
            for (std::size_t i = m_firstOpen; i < out.size(); ++i) {
                if (out[i].end == kOpen)
                    out[i].end = after;
            }
            m_firstOpen = out.size();
        }
        if (m_wantsProcedure && out.size() > m_firstProcedure && out.back().end != kOpen)
            return true;

        if (!startsWith(text, "'")) {
            m_commentsFrom = kOpen;
        } else if (m_commentsFrom == kOpen) {
            m_commentsFrom = line.offset;
            m_commentsLine = m_lineNumber;
        }
        return false;
    }

    std::vector<Section> &m_out;
    const std::string_view *m_only;
    const bool m_wantsObject;
    const bool m_wantsDeclarations;
    const bool m_wantsProcedure;
    std::size_t m_objectAt = kOpen;
    std::size_t m_declarationsAt = 0;
    std::size_t m_firstProcedure = 0;
    std::size_t m_firstOpen = 0; ///< procedures before it all have their end
    Phase m_phase = Phase::Declarations;
    std::size_t m_commentsFrom = kOpen; ///< the run of comment lines right above, if any
    std::int32_t m_commentsLine = 0;    ///< the file's number of its first line
    const std::size_t m_occurrence;
    std::size_t m_seen = 0; ///< entries of the name asked for met so far
    std::vector<std::int32_t> *m_lines; ///< the file's number of each section's first line
    std::vector<std::string_view> *m_names; ///< each section's name, in the bytes
    std::int32_t m_lineNumber = 0;      ///< of the line taken last
    std::string m_scratch;
    bool m_done = false;
};

namespace {

void walkSections(std::string_view bytes, bool objectDefinition, const std::string_view *only,
                  std::vector<Section> &out, std::size_t occurrence = kFirstOfName,
                  std::vector<std::int32_t> *lines = nullptr,
                  std::vector<std::string_view> *names = nullptr)
{
    SectionWalk walk(objectDefinition, only, out, occurrence, lines, names);
    LineReader reader(bytes);
    for (Line line; reader.next(line) && walk.take(line);) {
    }
    walk.finish(bytes.size());
}

/// The section of found the name asks for.
std::optional<Section> wantedOf(const std::vector<Section> &found, std::string_view name)
{
    for (const Section &s : found) {
        const bool wanted = s.kind == SectionKind::ObjectDefinition ? name == kObjectDefinitionName
                            : s.kind == SectionKind::Declarations   ? name == kDeclareSectionName
                                                                    : !isPseudoEntryName(name);
        if (wanted)
            return s;
    }
    return std::nullopt;
}

} // namespace

SectionIndex::SectionIndex(std::string_view bytes, bool objectDefinition) : m_bytes(bytes)
{
    walkSections(bytes, objectDefinition, nullptr, m_sections, kFirstOfName, &m_firstLines,
                 &m_names);
}

std::size_t SectionIndex::wholeEnd(std::size_t i) const
{
    const Section &s = m_sections[i];
    if (i + 1 == m_sections.size())
        return std::max(s.end, m_bytes.size());
    // A procedure met inside the object definition starts before the declarations do: it
    // keeps its own end rather than take lines twice.
    const std::size_t next = m_sections[i + 1].begin;
    return next >= s.begin ? next : s.end;
}

EntrySections::EntrySections(const SectionIndex &index)
{
    std::size_t procedure = 0;
    for (; procedure < index.size() && index[procedure].kind != SectionKind::Procedure;
         ++procedure)
        m_places[std::string(index.name(procedure))].push_back(procedure);
    LineReader reader(index.bytes());
    std::string scratch;
    for (Line line; reader.next(line);) {
        const auto entry = entryNameOf(line.text, scratch);
        if (!entry)
            continue;
        // The same test as the walk's: a header that is an entry is the next procedure.
        const bool header = headerName(line.text).has_value();
        m_places[std::string(*entry)].push_back(header ? procedure++ : kNoSection);
    }
}

std::optional<std::size_t> EntrySections::find(std::string_view name,
                                               std::size_t occurrence) const
{
    const auto found = m_places.find(std::string(Trim(name)));
    if (found == m_places.end() || occurrence >= found->second.size() ||
        found->second[occurrence] == kNoSection)
        return std::nullopt;
    return found->second[occurrence];
}

std::vector<std::size_t> entryOccurrences(const std::vector<std::string> &names)
{
    std::unordered_map<std::string_view, std::size_t> seen;
    std::vector<std::size_t> out;
    out.reserve(names.size());
    for (const std::string &n : names)
        out.push_back(seen[Trim(n)]++);
    return out;
}

std::vector<std::size_t> entryPlaces(const std::vector<std::string> &names)
{
    std::vector<std::size_t> places = entryOccurrences(names);
    std::unordered_map<std::string_view, std::size_t> count;
    for (const std::string &n : names)
        ++count[Trim(n)];
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (count[Trim(names[i])] == 1)
            places[i] = kFirstOfName;
    }
    return places;
}

std::string_view SectionIndex::name(std::size_t i) const
{
    return m_names[i];
}

std::optional<Section> findSection(std::string_view bytes, bool objectDefinition,
                                   std::string_view name, std::size_t occurrence)
{
    const std::string_view wanted = Trim(name);
    std::vector<Section> found;
    walkSections(bytes, objectDefinition, &wanted, found, occurrence);
    return wantedOf(found, wanted);
}

SectionFinder::SectionFinder(bool objectDefinition, std::string_view name,
                             std::size_t occurrence)
    : m_name(Trim(name)),
      m_walk(std::make_unique<SectionWalk>(objectDefinition, &m_name, m_found, occurrence))
{
}

SectionFinder::~SectionFinder() = default;

bool SectionFinder::take(const Line &line)
{
    const bool more = m_walk->take(line);
    const std::size_t now = line.offset + line.text.size() + static_cast<std::size_t>(line.endLength);
    const std::size_t run = m_walk->commentsFrom();
    m_keepFrom = now;
    if (m_name == kDeclareSectionName) {
        // Lines past its end may yet be its own: the comments above the first header are,
        // when no header follows.
        if (m_walk->inDeclarations() || !more)
            m_keepFrom = std::min(m_walk->declarations().begin, now);
    } else if (const Section *p = m_walk->procedure()) {
        m_keepFrom = p->begin;
    } else if (run != kOpen) {
        m_keepFrom = run; // the comments above the header asked for, perhaps
    }
    return more;
}

std::optional<Section> SectionFinder::finish(std::size_t size)
{
    m_walk->finish(size);
    return wantedOf(m_found, m_name);
}

} // namespace tovrik
