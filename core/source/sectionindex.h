#pragma once
// Where each section of a source file lies in its bytes: the object definition, the
// declarations and every procedure with the comment lines right above it. The one home of
// the rule for where a section begins and ends; the extraction, the code view and the
// listing's cache all read it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrik {

struct Line;
class SectionWalk;

enum class SectionKind : std::uint8_t { ObjectDefinition, Declarations, Procedure };

/// One section, as byte offsets into the bytes it was found in.
struct Section
{
    SectionKind kind = SectionKind::Procedure;
    /// First byte: of the comment lines right above the header (no blank line between), else
    /// of the header line.
    std::size_t begin = 0;
    std::size_t header = 0; ///< first byte of the header line; begin for the other kinds
    /// Past the end mark of its last line: a procedure ends with its header when that holds
    /// ": End Sub" or the like, else with the next end line (which may lie past other
    /// headers, when it has none of its own), else with the file.
    std::size_t end = 0;

    bool operator==(const Section &) const = default;
};

/// Every section of a file, found in one pass: the object definition (forms, classes and
/// the like; up to its first line that is "END"), the declarations (up to the first
/// procedure, or the first line naming Sub or Function outside a Declare), then each
/// procedure in file order. Procedures may overlap when one lacks its end line; bytes
/// outside every section (such as the comments above a header the list does not show) are
/// those between one section's end and the next one's begin.
class SectionIndex
{
public:
    SectionIndex(std::string_view bytes, bool objectDefinition);

    std::size_t size() const { return m_sections.size(); }
    const Section &operator[](std::size_t i) const { return m_sections[i]; }
    const std::vector<Section> &sections() const { return m_sections; }
    std::string_view bytes() const { return m_bytes; }

    /// A procedure's name as the extraction asks for it (trimmed); a pseudo-entry's name for
    /// the other two.
    std::string_view name(std::size_t i) const;

private:
    std::string_view m_bytes;
    std::vector<Section> m_sections;
};

/// The section the list calls name (trimmed): the object definition, the declarations, or
/// the first procedure of that name; nothing when there is none. Reads no further than that
/// section's end and keeps no entry for the other procedures.
std::optional<Section> findSection(std::string_view bytes, bool objectDefinition,
                                   std::string_view name);

/// findSection over lines that arrive one at a time (as a file is read a piece at a time),
/// for the declarations or a procedure, which must not grow past bound bytes: it says which
/// bytes may still be part of that section, and stops wanting lines as soon as the section
/// is whole or surely longer than bound. A refusal so costs about bound, whatever the file.
class SectionFinder
{
public:
    SectionFinder(bool objectDefinition, std::string_view name, std::size_t bound);
    ~SectionFinder();
    SectionFinder(const SectionFinder &) = delete;
    SectionFinder &operator=(const SectionFinder &) = delete;

    /// Takes the next line, its offset counted from the file's start; false once no more
    /// lines are wanted.
    bool take(const Line &line);
    /// Bytes before this offset are no part of the section.
    std::size_t keepFrom() const { return m_keepFrom; }
    /// Nor bytes from this offset on (npos: every byte taken may be).
    std::size_t keepUntil() const { return m_keepUntil; }
    /// The section, once the lines stop; size is how far they went.
    std::optional<Section> finish(std::size_t size);
    /// More than bound bytes: the section is not to be read.
    bool tooLarge() const { return m_tooLarge; }

private:
    std::string_view m_name;
    std::size_t m_bound;
    std::vector<Section> m_found;
    std::unique_ptr<SectionWalk> m_walk;
    std::size_t m_keepFrom = 0;
    std::size_t m_keepUntil = std::string_view::npos;
    bool m_tooLarge = false;
};

} // namespace tovrik
