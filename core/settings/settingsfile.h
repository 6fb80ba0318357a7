#pragma once
// The settings file TOVRIK.INI, section "Option": ten keys read at start-up and written by
// the options dialog, and one of our own (UseFontFamily, the chosen font's name). Profile-file
// rules as on Windows, so a file brought over still works.

#include "core/programstate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrik {

class Reporter;

inline constexpr const char *kSettingsFileName = "TOVRIK.INI";
inline constexpr const char *kOptionSection = "Option";

/// $XDG_CONFIG_HOME/TOVRIK.INI (when that is an absolute path), else ~/.config/TOVRIK.INI;
/// empty when no home folder is known.
std::string defaultSettingsPath();

/// What the options dialog's controls show when OK is pressed. Texts are UTF-8, as typed.
struct OptionTexts
{
    bool Header = true;
    bool Paramator = true;
    bool ProcSort = true;
    bool ListNo = true;
    bool ProcPage = true;
    bool OutputDev = true;
    std::string TMargin;
    std::string LMargin;
    int UseFontName = 0; ///< index into FontNames
    std::string UseFontSize;
};

/// The options the settings file at path holds (an empty path: the defaults). Whatever is
/// missing or unreadable (the file, the section, a key) takes its default without a message;
/// for UseFontName (also when its value is empty) that is defaultFontIndex. A UseFontFamily
/// that names one of fontNames chooses that font whatever UseFontName says; otherwise
/// UseFontName is the index. Either way UseFontName ends up a valid index into fontNames.
/// A file past kLargestSettingsFile is not read (all defaults), and a margin page cannot
/// take is 0 (fitMarginsToPage); each is reported.
OptionSettings LoadSettings(const std::string &path, const std::vector<std::string> &fontNames,
                            const PrinterMetrics &page, Reporter &reporter,
                            std::int16_t defaultFontIndex = 0);

/// Takes the dialog's texts into options, then writes to the settings file at path (nothing
/// is written when it is empty) the keys whose value in options this save changed and those
/// the file lacks, UseFontFamily (the name of fontNames[UseFontName]) with UseFontName, into
/// the file as it is now. A file that cannot be read or written, or is past
/// kLargestSettingsFile, is reported once and kept; the new values stay in options either
/// way. Returns the error number, 0 when saved.
int SaveSettings(const std::string &path, const std::vector<std::string> &fontNames,
                 const OptionTexts &texts, OptionSettings &options, Reporter &reporter);

/// Rounds to the nearest integer, a half to the even neighbour (2.5 -> 2, 3.5 -> 4), then
/// clips to -32768 ... 32767. NaN gives 0.
std::int16_t roundHalfEvenToInt16(double value);

/// A profile value read as an integer, the way Windows reads one: the leading decimal digits
/// (after spaces and an optional sign), 0 for a value that is not a number, defaultValue for
/// an empty one; clipped to the 16-bit range.
std::int16_t profileInt(std::string_view value, int defaultValue);

/// A margin as the dialog shows it: no leading zeros, "0" for zero, "-" before negatives.
std::string formatMargin(int millimetres);

/// The point size the font sample uses for a size text: its leading number, 9 when that
/// rounds to 0 or is not positive, and kept within what a label can draw.
double samplePointSize(std::string_view sizeText);

/// One entry of a profile file, as the program reads it.
struct ProfileEntry
{
    std::string_view section; ///< as its header spells it, without the blanks around
    std::string_view key;     ///< without the blanks around
    std::string_view value;   ///< without the blanks around; quotes are kept
};

/// Every entry of a profile file's text in file order, the way Windows and the common
/// readers see it: lines end at CR LF, LF or a lone CR; a byte order mark is passed over and
/// the text ends at its first NUL; a "[" with nothing after it takes the next line that is
/// not blank as its name; the keys below a header without its "]" are left out. Views into
/// text. LoadSettings reads this, and writeProfileString edits the same lines.
std::vector<ProfileEntry> readProfile(std::string_view text);

/// Sets key=value in section of a profile file's text and changes nothing else: the first
/// matching key line (names compared ignoring case) gets the new value, a new key goes after
/// the last key of the section's first occurrence, a new section at the end of the text.
/// section must not be empty; value must not contain CR or LF.
std::string writeProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value);

/// Our own keys beside the options (window places, the file panel, the listing folder):
/// each in a section of its own, never [Option].
inline constexpr const char *kWindowsSection = "Windows";

/// The value of key in section of the settings file at path, as LoadSettings reads values;
/// nothing when the file (or a readable one of kLargestSettingsFile or less), the section or
/// the key is not there.
std::optional<std::string> readSettingsValue(const std::string &path, std::string_view section,
                                             std::string_view key);

/// The same, fallback when there is none.
std::string readOwnSetting(const std::string &path, std::string_view section,
                           std::string_view key, std::string_view fallback = {});

/// Sets key=value in section of the file at path, changing nothing else (value is kept to
/// one line). Returns the error number, 0 when saved or when path is empty.
int writeOwnSetting(const std::string &path, std::string_view section, std::string_view key,
                    std::string_view value);

/// Writes keys of our own (name, value) into section of the settings file at path as it is
/// now, changing nothing else; reported and kept as SaveSettings does. Nothing is written when
/// path is empty. Returns the error number, 0 when saved.
int writeOwnSettings(const std::string &path, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>> &values,
                     Reporter &reporter);

} // namespace tovrik
