#pragma once
// Rules the options keep whoever sets them (the options dialog, the command line, the
// settings file): margins that leave a page to print on, and a settings file small enough
// to be ours.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

class Reporter;
struct OptionSettings;
struct PrinterMetrics;

/// The least a page keeps for the listing's 9-point font once the margins are taken off.
inline constexpr int kFewestPageColumns = 20;
inline constexpr int kFewestPageLines = 5;

/// The settings file of this program is a few hundred bytes; anything past this is not one
/// we wrote, and is neither read for options nor rewritten.
inline constexpr std::size_t kLargestSettingsFile = std::size_t{1} << 20;

enum class MarginSide { Top, Left };

/// The largest margin (mm) that still leaves kFewestPageColumns columns (left) or
/// kFewestPageLines lines (top) on the page; the smallest is always 0. A page too small for
/// that even without a margin allows 0 only. Metrics not measured (a zero) stand for the
/// A4 PDF page the program falls back on.
int largestMargin(const PrinterMetrics &page, MarginSide side);

/// 0 ... largestMargin: the margins every caller accepts.
bool marginAllowed(const PrinterMetrics &page, MarginSide side, int millimetres);

/// "上マージンは 0～266 mm の範囲で指定してください。": the options dialog's refusal.
std::string marginRangeText(const PrinterMetrics &page, MarginSide side);

/// Puts a margin the page cannot take back to 0 and says so, naming the settings file
/// (native path) it came from. The file itself is not touched.
void fitMarginsToPage(OptionSettings &options, const PrinterMetrics &page,
                      std::string_view settingsPath, Reporter &reporter);

/// A settings file of size bytes is read and written only up to kLargestSettingsFile.
constexpr bool settingsFileSmallEnough(std::size_t size)
{
    return size <= kLargestSettingsFile;
}

/// The message for a settings file past kLargestSettingsFile: on reading, the options keep
/// their defaults; on saving, the file is kept as it is.
std::string settingsTooLargeText(std::string_view settingsPath, bool saving);

/// A typed option value as the file can hold it: one line, no NUL.
std::string singleLineValue(std::string_view typed);

/// The number a typed margin or size stands for in memory: its leading number (on one
/// line), rounded half to even and clipped to 16 bits.
std::int16_t typedOptionNumber(std::string_view typed);

} // namespace tovrik
