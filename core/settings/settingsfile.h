#pragma once
// The settings file TOVRIK.INI, section "Option": ten keys read at start-up and written by
// the options dialog, and one of our own (UseFontFamily, the chosen font's name). Profile-file
// rules as on Windows, so a file brought over still works.

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrik {

class Reporter;
struct ProgramState;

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

/// Reads state.SettingsPath into state.options. Whatever is missing or unreadable (the file,
/// the section, a key) takes its default without a message; for UseFontName (also when its
/// value is empty) that is defaultFontIndex. A UseFontFamily that names one of state.FontNames
/// chooses that font whatever UseFontName says; otherwise UseFontName is the index. Either
/// way UseFontName ends up a valid index into state.FontNames. A file past
/// kLargestSettingsFile is not read (all defaults), and a margin state.printer's page cannot
/// take is 0; each is reported.
void LoadSettings(ProgramState &state, Reporter &reporter, std::int16_t defaultFontIndex = 0);

/// Takes the dialog's texts into state.options, then writes to state.SettingsPath (nothing
/// is written when it is empty) the keys whose value in memory this save changed and those
/// the file lacks, UseFontFamily (the name of FontNames[UseFontName]) with UseFontName, into
/// the file as it is now. A file that cannot be read or written, or is past
/// kLargestSettingsFile, is reported once and kept; the new values stay in memory either
/// way. Returns the error number, 0 when saved.
int SaveSettings(ProgramState &state, const OptionTexts &texts, Reporter &reporter);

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

/// Sets key=value in section of a profile file's text and changes nothing else: the first
/// matching key line (names compared ignoring case) gets the new value, a new key goes after
/// the last key of the section's first occurrence, a new section at the end of the text.
/// section must not be empty; value must not contain CR or LF.
std::string writeProfileString(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value);

/// A key of our own outside [Option] (the code view's, the encoding): its value in section of
/// the settings file at path, or nothing when the file, the section or the key is missing,
/// unreadable or too large.
std::optional<std::string> readOwnSetting(const std::string &path, std::string_view section,
                                          std::string_view key);

/// Writes keys of our own (name, value) into section of the settings file at path as it is
/// now, changing nothing else; reported and kept as SaveSettings does. Nothing is written when
/// path is empty. Returns the error number, 0 when saved.
int writeOwnSettings(const std::string &path, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>> &values,
                     Reporter &reporter);

} // namespace tovrik
