#pragma once
// Where each section of a source file lies in its bytes: the object definition, the
// declarations and every procedure with the comment lines right above it. The one home of
// the rule for where a section begins and ends; the extraction, the code view and the
// listing's cache all read it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrik {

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

} // namespace tovrik
