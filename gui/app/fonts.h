#pragma once
// Fonts: the Windows font names the program offers, mapped to the Japanese fonts a Linux
// desktop has.

#include <QFont>

#include <string>
#include <vector>

namespace tovrik {

struct ProgramState;

/// Lets ＭＳ ゴシック and ＭＳ 明朝 render with installed Japanese fonts. Call once at
/// start-up, before the first window shows text.
void registerFontSubstitutions();

/// The font for a FontNames entry: a size of 0 or less shows at 9 points. Japanese fonts
/// follow the family, so kana and kanji always find glyphs.
QFont displayFont(const std::string &name, double pointSize);

/// The windows' font before the options apply theirs: kDefaultFontName at its size.
QFont defaultDisplayFont();

/// The installed font families (UTF-8), in the order the font database lists them.
std::vector<std::string> displayFontFamilies();

/// The system's fixed-pitch family (UTF-8).
std::string fixedPitchFamily();

/// The font the options choose for the list and code windows: FontNames[UseFontName]
/// (kept within the list) at UseFontSize points.
QFont optionFont(const ProgramState &state);

} // namespace tovrik
