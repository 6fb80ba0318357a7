#pragma once
// The procedure table: one entry per section of the analysed file.

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

struct OptionSettings;

/// One section of a source file. All three fields hold CP932 bytes.
struct ProcEntry
{
    std::string Kind;   ///< declaration prefix with its trailing space, padded; empty for pseudo-entries
    std::string Name;   ///< up to the first "(", not trimmed; or a pseudo-entry name
    std::string Params; ///< from the first "(" to the end of the header line

    bool operator==(const ProcEntry &) const = default;
};

using ProcTable = std::vector<ProcEntry>;

inline constexpr std::string_view kObjectDefinitionName = "[[ Oblect Definition ]]";
inline constexpr std::string_view kDeclareSectionName = "<<  Declare Section  >>";

/// Case-insensitive name order: ASCII letters are folded to lower case, then the CP932
/// bytes compare as unsigned values. "<" and "[" stand below the lower-case letters, so
/// the two pseudo-entries sort before every name that begins with a letter or "_", the
/// declarations entry first. Returns <0, 0 or >0.
int compareNamesNoCase(std::string_view a, std::string_view b);

/// Stable sort by Name (the exchange sort keeps equal names in file order).
void SortProcTable(ProcTable &table);

/// Pads every non-blank Kind with spaces to the longest Kind; empty kinds stay empty.
void AlignKinds(ProcTable &table);

/// Kind (if the Header option is on) + Name + Params (if the Paramator option is on).
std::string ProcDisplayLine(const ProcEntry &entry, const OptionSettings &options);

} // namespace tovrik
