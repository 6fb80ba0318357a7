#include "core/source/sectionindex.h"

#include "core/source/procprefix.h"
#include "core/source/proctable.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <string>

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

} // namespace

/// The one pass over a file's lines, a line at a time. With only, it keeps no procedure but
/// the first of that name and wants no more lines as soon as the section of that name is
/// whole.
class SectionWalk
{
public:
    SectionWalk(bool objectDefinition, const std::string_view *only, std::vector<Section> &out)
        : m_out(out), m_only(only), m_wantsObject(only && *only == kObjectDefinitionName),
          m_wantsDeclarations(only && *only == kDeclareSectionName),
          m_wantsProcedure(only && !m_wantsObject && !m_wantsDeclarations)
    {
        if (objectDefinition) {
            m_objectAt = out.size();
            out.push_back({SectionKind::ObjectDefinition, 0, 0, kOpen});
        }
        m_declarationsAt = out.size();
        const std::size_t declarationsBegin = objectDefinition ? kOpen : 0;
        out.push_back({SectionKind::Declarations, declarationsBegin, declarationsBegin, kOpen});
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
        m_done = step(line, after);
        return !m_done;
    }

    /// What is still open runs to the end of the file, size bytes long.
    void finish(std::size_t size)
    {
        for (Section &s : m_out) {
            if (s.begin == kOpen)
                s.begin = s.header = size;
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

    /// One line; true when the section asked for is whole.
    bool step(const Line &line, std::size_t after)
    {
        const std::string_view text = line.text;
        std::vector<Section> &out = m_out;
        if (m_phase == Phase::ObjectDefinition) {
            if (endsObjectDefinition(text)) {
                out[m_objectAt].end = after;
                out[m_declarationsAt].begin = out[m_declarationsAt].header = after;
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

        if (const auto name = headerName(text)) {
            if (!m_only ||
                (m_wantsProcedure && out.size() == m_firstProcedure && *name == *m_only)) {
                const std::size_t begin = m_commentsFrom != kOpen ? m_commentsFrom : line.offset;
                out.push_back({SectionKind::Procedure, begin, line.offset,
                               endsWithProcedureEnd(text) ? after : kOpen});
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

        if (!startsWith(text, "'"))
            m_commentsFrom = kOpen;
        else if (m_commentsFrom == kOpen)
            m_commentsFrom = line.offset;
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
    bool m_done = false;
};

namespace {

void walkSections(std::string_view bytes, bool objectDefinition, const std::string_view *only,
                  std::vector<Section> &out)
{
    SectionWalk walk(objectDefinition, only, out);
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
    walkSections(bytes, objectDefinition, nullptr, m_sections);
}

std::string_view SectionIndex::name(std::size_t i) const
{
    const Section &s = m_sections[i];
    switch (s.kind) {
    case SectionKind::ObjectDefinition:
        return kObjectDefinitionName;
    case SectionKind::Declarations:
        return kDeclareSectionName;
    case SectionKind::Procedure:
        break;
    }
    std::string_view line = m_bytes.substr(s.header);
    line = line.substr(0, line.find_first_of("\r\n"));
    return headerName(line).value_or(std::string_view{});
}

std::optional<Section> findSection(std::string_view bytes, bool objectDefinition,
                                   std::string_view name)
{
    std::vector<Section> found;
    walkSections(bytes, objectDefinition, &name, found);
    return wantedOf(found, name);
}

SectionFinder::SectionFinder(bool objectDefinition, std::string_view name, std::size_t bound)
    : m_name(name), m_bound(bound),
      m_walk(std::make_unique<SectionWalk>(objectDefinition, &m_name, m_found))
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
        if (m_walk->inDeclarations() || !more) {
            const Section &d = m_walk->declarations();
            m_keepFrom = std::min(d.begin, now);
            // Lines past its end may yet be its own: the comments above the first header
            // are, when no header follows.
            const std::size_t surely = d.end != kOpen ? d.end : run != kOpen ? run : now;
            if (surely - m_keepFrom > m_bound)
                m_tooLarge = true;
            else if (now - m_keepFrom > m_bound)
                m_keepUntil = run; // too many comments: either the first header's, or too large
        }
    } else if (const Section *p = m_walk->procedure()) {
        m_keepFrom = p->begin;
        if (now - p->begin > m_bound)
            m_tooLarge = true;
    } else if (run != kOpen && now - run <= m_bound) {
        m_keepFrom = run; // the comments above the header asked for, perhaps
    }
    return more && !m_tooLarge;
}

std::optional<Section> SectionFinder::finish(std::size_t size)
{
    m_walk->finish(size);
    auto found = wantedOf(m_found, m_name);
    if (found && found->end - found->begin > m_bound)
        m_tooLarge = true;
    return found;
}

} // namespace tovrik
