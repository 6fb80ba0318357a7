#pragma once
// The procedure table: one entry per section of the analysed file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct OptionSettings;

/// One section of a source file. All three fields hold CP932 bytes.
struct ProcEntry
{
    std::string Kind;   ///< declaration prefix with its trailing space; empty for pseudo-entries
    std::string Name;   ///< up to the first "(", not trimmed; or a pseudo-entry name
    std::string Params; ///< from the first "(" to the end of the header line

    bool operator==(const ProcEntry &) const = default;
};

/// The entries in list order. Every kind is shown padded to kindWidth, which the table
/// keeps once: a 32,000-character prefix then costs its length once, not once per entry.
struct ProcTable : std::vector<ProcEntry>
{
    using std::vector<ProcEntry>::vector;
    std::size_t kindWidth = 0; ///< characters
};

inline constexpr std::string_view kObjectDefinitionName = "[[ Oblect Definition ]]";
inline constexpr std::string_view kDeclareSectionName = "<<  Declare Section  >>";

/// One of the two entries that stand for no procedure. The whole (trimmed) name counts: a
/// procedure may itself be called "[Select]".
inline bool isPseudoEntryName(std::string_view trimmedName)
{
    return trimmedName == kObjectDefinitionName || trimmedName == kDeclareSectionName;
}

/// Case-insensitive name order: ASCII letters are folded to lower case, then the CP932
/// bytes compare as unsigned values. "<" and "[" stand below the lower-case letters, so
/// the two pseudo-entries sort before every name that begins with a letter or "_", the
/// declarations entry first. Returns <0, 0 or >0.
int compareNamesNoCase(std::string_view a, std::string_view b);

/// Stable sort by Name (the exchange sort keeps equal names in file order).
void SortProcTable(ProcTable &table);

/// Kinds longer than this stand out rather than widen every line: real prefixes take at most
/// 25 characters, and one made of a 32,000-character word must not make each line of a list
/// (on screen, on paper, on stdout) that long.
inline constexpr std::size_t kAlignedKindLimit = 64;

/// Sets the table's kindWidth to its longest Kind (of those within kAlignedKindLimit), so
/// that every name lines up.
void AlignKinds(ProcTable &table);

/// The Kind as the list shows it: padded with spaces to width; a blank Kind stays as it is.
std::string alignedKind(const ProcEntry &entry, std::size_t width);

/// The aligned Kind (withKind) + Name + Params (withParams): the line of the list window,
/// the list print and the command-line lister.
std::string ProcDisplayLine(const ProcEntry &entry, std::size_t kindWidth, bool withKind = true,
                            bool withParams = true);

/// The same as the Header and Paramator options ask for.
std::string ProcDisplayLine(const ProcEntry &entry, std::size_t kindWidth,
                            const OptionSettings &options);

/// The list's caption: "path - N Line (Comment: M)".
std::string ListCaption(std::string_view path, std::int32_t lines, std::int32_t comments);

} // namespace tovrik
