/*
 * Works out how large a margin a page can take, checks or resets margins against that limit, and
 * cleans typed option values. The margin functions all rest on largestMargin, which tries margins
 * with the listing's own layout functions, so that the limit agrees with what the listing does.
 */
#include "core/settings/optionrules.h"

#include "core/listing/listing.h"
#include "core/listing/pagelayout.h"
#include "core/listing/pagemetrics.h"
#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/settings/settingsfile.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <limits>

namespace tovrik {

namespace {

bool measured(const PrinterMetrics &m)
{
    return m.PageWidth > 0 && m.PageHeight > 0 && m.CharWidth > 0 && m.CharHeight > 0;
}

/// Columns left of the listing's font right of a left margin, and lines below a top margin,
/// counted as the listing counts them.
bool pageKeepsEnough(const PrinterMetrics &page, MarginSide side, int millimetres)
{
    if (side == MarginSide::Top)
        return LinesPerPage(page, millimetres) >= kFewestPageLines;
    // The test has options of its own, so the limit depends on the page and the margin, not on
    // what the user has set.
    OptionSettings options;
    options.ListNo = false;
    options.LMargin = static_cast<std::int16_t>(millimetres);
    return wrapWidth(page, options, MarginChars(page, options), 0) >= kFewestPageColumns;
}

const char *sideName(MarginSide side)
{
    return side == MarginSide::Top ? "上" : "左";
}

} // namespace

int largestMargin(const PrinterMetrics &metrics, MarginSide side)
{
    const PrinterMetrics page = measured(metrics) ? metrics : listingPageMetrics({}, 0);
    // Room only shrinks as a margin grows: the last margin that keeps enough, by halving.
    int low = 0;
    // Margins are stored in 16 bits, so no larger one needs trying, and the cast in
    // pageKeepsEnough loses nothing.
    int high = std::numeric_limits<std::int16_t>::max();
    // The halving relies on low being a margin that passes, so 0 has to be tested first.
    if (!pageKeepsEnough(page, side, low))
        return 0;
    while (low < high) {
        // Rounded up so that mid is above low. With low 4 and high 5, rounding down would give 4
        // again and the loop would not end.
        const int mid = low + (high - low + 1) / 2;
        if (pageKeepsEnough(page, side, mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

bool marginAllowed(const PrinterMetrics &page, MarginSide side, int millimetres)
{
    return millimetres >= 0 && millimetres <= largestMargin(page, side);
}

std::string marginRangeText(const PrinterMetrics &page, MarginSide side)
{
    return std::string(sideName(side)) + "マージンは 0～" +
           std::to_string(largestMargin(page, side)) + " mm の範囲で指定してください。";
}

void fitMarginsToPage(OptionSettings &options, const PrinterMetrics &page,
                      std::string_view settingsPath, Reporter &reporter)
{
    // The pairs hold pointers into options, so the reset below changes the caller's margins.
    for (const auto &[side, margin] : {std::pair{MarginSide::Top, &options.TMargin},
                                       std::pair{MarginSide::Left, &options.LMargin}}) {
        if (marginAllowed(page, side, *margin))
            continue;
        // The message quotes the refused value, so it has to be built before the margin is set to
        // 0.
        reporter.showMessage({"設定ファイル " + displayPath(settingsPath) + " の" + sideName(side) +
                                  "マージン " + std::to_string(*margin) + " mm は 0～" +
                                  std::to_string(largestMargin(page, side)) +
                                  " mm の範囲にないため、0 mm とします。",
                              kAppTitle, MessageIcon::None});
        *margin = 0;
    }
}

std::string settingsTooLargeText(std::string_view settingsPath, bool saving)
{
    // The "1 MB" is fixed text for kLargestSettingsFile, 1 << 20 bytes; the two must change
    // together.
    std::string text = "設定ファイル " + displayPath(settingsPath) + " は 1 MB を越えています。";
    text += saving ? "\r\nファイルはそのままにし、オプションは保存しません。"
                   : "\r\nファイルは読まず、オプションは既定値を使います。";
    return text;
}

std::string singleLineValue(std::string_view typed)
{
    std::string s = StripCrLf(typed);
    // The profile reader stops at a NUL, so one saved in a value would hide everything after it.
    std::erase(s, '\0');
    return s;
}

std::int16_t typedOptionNumber(std::string_view typed)
{
    // 2.5 becomes 2, 3.5 becomes 4, and 99999 is clipped to 32767.
    return roundHalfEvenToInt16(leadingNumber(singleLineValue(typed)));
}

} // namespace tovrik
