#pragma once
// Where each section of a source file lies in its bytes: the object definition, the
// declarations and every procedure with the comment lines right above it. The one home of
// the rule for where a section begins and ends; the extraction, the code view and the
// listing's cache all read it.

#include "core/source/entryplace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
/// procedure in file order; a procedure's header is also a line the list scan makes an
/// entry of. Procedures may overlap when one lacks its end line; bytes outside every
/// section (a banner after a blank line, a trailing comment) are those between one
/// section's end and the next one's begin.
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

    /// The file's number (1-based) of the line section i begins on.
    std::int32_t firstLine(std::size_t i) const { return m_firstLines[i]; }

    /// Where section i ends in a listing of the whole file: where the next one begins, so
    /// that the lines no section holds go with the one before them; the last one runs to
    /// the end of the file.
    std::size_t wholeEnd(std::size_t i) const;
    /// Where section i's text ends: wholeEnd when whole, else its own end.
    std::size_t endOf(std::size_t i, bool whole) const
    {
        return whole ? wholeEnd(i) : m_sections[i].end;
    }

private:
    std::string_view m_bytes;
    std::vector<Section> m_sections;
    std::vector<std::int32_t> m_firstLines;
    std::vector<std::string_view> m_names; ///< found with the headers, not parsed again
};

/// Which section each of the list scan's entries stands for, by its place among the
/// entries of its name: the list keeps same-named entries in file order, sorted or not, so
/// the second "Sub X" of an #If twin is told from the first, and a "Public Event X" from
/// the "Friend Sub X" beside it.
class EntrySections
{
public:
    explicit EntrySections(const SectionIndex &index);

    /// The section of the occurrence-th entry (from 0) named name (trimmed); nothing when
    /// that entry is no section (an Event, a Declare, an indented header) or there is none.
    std::optional<std::size_t> find(std::string_view name, std::size_t occurrence) const;

private:
    static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::vector<std::size_t>> m_places;
};

/// The place of each entry name (trimmed) among the names before it of the same name: the
/// occurrence EntrySections and findSection take, for a list of every entry of a file.
std::vector<std::size_t> entryOccurrences(const std::vector<std::string> &names);

/// entryOccurrences with kFirstOfName for a name no other entry has: that entry is the first
/// procedure of its name or no procedure at all, so a section index finds it by name alone,
/// without working out the places of the file's entries.
std::vector<std::size_t> entryPlaces(const std::vector<std::string> &names);

/// The section the list calls name (trimmed): the object definition, the declarations, or
/// the procedure of the occurrence-th entry of that name (the first procedure of that name
/// for kFirstOfName); nothing when there is none. Reads no further than that section's end
/// and keeps no entry for the other procedures.
std::optional<Section> findSection(std::string_view bytes, bool objectDefinition,
                                   std::string_view name,
                                   std::size_t occurrence = kFirstOfName);

/// findSection over lines that arrive one at a time (as a file is read a piece at a time),
/// for the declarations or a procedure: it says which bytes may still be part of that
/// section, and stops wanting lines as soon as the section is whole.
class SectionFinder
{
public:
    SectionFinder(bool objectDefinition, std::string_view name,
                  std::size_t occurrence = kFirstOfName);
    ~SectionFinder();
    SectionFinder(const SectionFinder &) = delete;
    SectionFinder &operator=(const SectionFinder &) = delete;

    /// Takes the next line, its offset counted from the file's start; false once no more
    /// lines are wanted.
    bool take(const Line &line);
    /// Bytes before this offset are no part of the section.
    std::size_t keepFrom() const { return m_keepFrom; }
    /// The section, once the lines stop; size is how far they went.
    std::optional<Section> finish(std::size_t size);

private:
    std::string_view m_name;
    std::vector<Section> m_found;
    std::unique_ptr<SectionWalk> m_walk;
    std::size_t m_keepFrom = 0;
};

} // namespace tovrik
