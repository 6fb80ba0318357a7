#include "core/source/sectionindex.h"

#include "core/source/procprefix.h"
#include "core/source/proctable.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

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

/// The one pass over a file's lines. With only, it keeps no procedure but the first of that
/// name and stops as soon as the section of that name is whole.
void walkSections(std::string_view bytes, bool objectDefinition, const std::string_view *only,
                  std::vector<Section> &out)
{
    std::size_t objectAt = kOpen;
    if (objectDefinition) {
        objectAt = out.size();
        out.push_back({SectionKind::ObjectDefinition, 0, 0, kOpen});
    }
    const std::size_t declarationsAt = out.size();
    const std::size_t declarationsBegin = objectDefinition ? kOpen : 0;
    out.push_back({SectionKind::Declarations, declarationsBegin, declarationsBegin, kOpen});
    const std::size_t firstProcedure = out.size();

    const bool wantsObject = only && *only == kObjectDefinitionName;
    const bool wantsDeclarations = only && *only == kDeclareSectionName;
    const bool wantsProcedure = only && !wantsObject && !wantsDeclarations;

    if (wantsObject && !objectDefinition)
        return;

    enum class Phase { ObjectDefinition, Declarations, Procedures };
    Phase phase = objectDefinition ? Phase::ObjectDefinition : Phase::Declarations;
    std::size_t commentsFrom = kOpen; // the run of comment lines right above, if any
    std::size_t firstOpen = firstProcedure; // procedures before it all have their end
    LineReader reader(bytes);
    for (Line line; reader.next(line);) {
        const std::string_view text = line.text;
        const std::size_t after =
            line.offset + text.size() + static_cast<std::size_t>(line.endLength);
        if (phase == Phase::ObjectDefinition) {
            if (endsObjectDefinition(text)) {
                out[objectAt].end = after;
                out[declarationsAt].begin = out[declarationsAt].header = after;
                phase = Phase::Declarations;
                if (wantsObject)
                    break;
            }
        } else if (phase == Phase::Declarations && endsDeclarations(text)) {
            // The comment lines right above the first procedure belong to that procedure.
            out[declarationsAt].end = commentsFrom != kOpen ? commentsFrom : line.offset;
            phase = Phase::Procedures;
            if (wantsDeclarations)
                break;
        }

        if (const auto name = headerName(text)) {
            if (!only || (wantsProcedure && out.size() == firstProcedure && *name == *only)) {
                const std::size_t begin = commentsFrom != kOpen ? commentsFrom : line.offset;
                out.push_back({SectionKind::Procedure, begin, line.offset,
                               endsWithProcedureEnd(text) ? after : kOpen});
            }
        } else if (isProcedureEnd(text)) {
            for (std::size_t i = firstOpen; i < out.size(); ++i) {
                if (out[i].end == kOpen)
                    out[i].end = after;
            }
            firstOpen = out.size();
        }
        if (wantsProcedure && out.size() > firstProcedure && out.back().end != kOpen)
            break;

        if (!startsWith(text, "'"))
            commentsFrom = kOpen;
        else if (commentsFrom == kOpen)
            commentsFrom = line.offset;
    }
    // What is still open runs to the end of the file.
    for (Section &s : out) {
        if (s.begin == kOpen)
            s.begin = s.header = bytes.size();
        if (s.end == kOpen)
            s.end = bytes.size();
    }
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
    for (const Section &s : found) {
        const bool wanted = s.kind == SectionKind::ObjectDefinition ? name == kObjectDefinitionName
                            : s.kind == SectionKind::Declarations   ? name == kDeclareSectionName
                                                                    : !isPseudoEntryName(name);
        if (wanted)
            return s;
    }
    return std::nullopt;
}

} // namespace tovrik
