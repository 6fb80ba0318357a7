#pragma once
// How a listing's pages look beyond the [Option] keys: header, numbering, paper, colour.
// Saved under [Listing] in TOVRIK.INI, keys of our own; the defaults are what a listing
// gives when the file has none of them.

#include "core/text/encoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

class Reporter;

/// Which line numbers a listing prints: the file's own, or counted from 1 in each section.
enum class ListingNumbers { File, Section };
/// Syntax colour on paper and PDF; Mono marks keywords bold and comments italic instead.
enum class ListingColour { Always, Never, Mono };
enum class PaperSize { A4, A3, B5, Letter, Legal };

struct ListingStyle
{
    bool pageHeader = true;                        ///< ヘッダを印刷する
    ListingNumbers numbers = ListingNumbers::File; ///< 行番号: ファイルの行 / プロシージャ内の行
    PaperSize paper = PaperSize::A4;
    bool landscape = false;
    bool twoUp = false;                            ///< two pages side by side on a landscape sheet
    ListingColour colour = ListingColour::Always;  ///< 色分けして印刷
    bool continueShort = false;                    ///< 短いプロシージャは続けて印刷
    /// The text file: nothing for the source's own bytes with CR LF (CP932 for a Japanese
    /// file, as ever), else CP932 with CR LF or UTF-8 with LF.
    std::optional<Encoding> textEncoding;

    bool operator==(const ListingStyle &) const = default;
};

inline constexpr const char *kListingSection = "Listing";

/// The names the settings file and the command line use; "own" for the source's own text
/// encoding.
std::string_view textEncodingName(std::optional<Encoding> e);
/// "own", "cp932" or "utf-8" (and the other names of those two); nothing for anything else.
std::optional<std::optional<Encoding>> textEncodingFromName(std::string_view name);
std::string_view listingNumbersName(ListingNumbers n);
std::optional<ListingNumbers> listingNumbersFromName(std::string_view name);
std::string_view listingColourName(ListingColour c);
std::optional<ListingColour> listingColourFromName(std::string_view name);
std::string_view paperSizeName(PaperSize p);
std::optional<PaperSize> paperSizeFromName(std::string_view name);

/// Paper in millimetres, portrait.
struct PaperMm
{
    double width = 0;
    double height = 0;
};
PaperMm paperMillimetres(PaperSize p);

/// What settingsPath holds; whatever is missing or unreadable takes its default.
ListingStyle loadListingStyle(const std::string &settingsPath);
/// Writes what differs from the file's values (nothing when settingsPath is empty); failures
/// are reported. Returns the error number, 0 when saved.
int saveListingStyle(const std::string &settingsPath, const ListingStyle &style,
                     Reporter &reporter);

} // namespace tovrik
