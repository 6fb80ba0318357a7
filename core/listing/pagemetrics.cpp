#include "core/listing/pagemetrics.h"

#include <algorithm>
#include <cmath>

namespace tovrik {
namespace {

constexpr int kTwipsPerPoint = 20;

// "@" of the fixed-pitch Gothic font (IPAGothic) measured once under Qt at 9 pt on the
// 1200 dpi PDF printer: 90 twips wide, 193.63 high. Outline fonts scale linearly; Qt's own
// measurement at other sizes differs by at most 0.2 twips in width (advances come in
// 1/64 pixel steps), which the 10 mm margin absorbs.
constexpr double kCellWidthPerPoint = 90.0 / 9;
constexpr double kCellHeightPerPoint = 193.63 / 9;

constexpr int kDefaultFontPoints = 9;
constexpr int kFewestFontPoints = 6;
constexpr int kMostFontPoints = 36;

} // namespace

PaperPoints paperPoints(PaperSize paper)
{
    const PaperMm mm = paperMillimetres(paper);
    const auto points = [](double millimetres) {
        return static_cast<int>(std::lround(millimetres * 72 / 25.4));
    };
    return {points(mm.width), points(mm.height)};
}

int listingFontPoints(int fontPoints)
{
    if (fontPoints <= 0)
        return kDefaultFontPoints;
    return std::clamp(fontPoints, kFewestFontPoints, kMostFontPoints);
}

bool landscapeSheet(const ListingStyle &style)
{
    return style.landscape || style.twoUp;
}

PaperPoints sheetPoints(const ListingStyle &style)
{
    const PaperPoints p = paperPoints(style.paper);
    return landscapeSheet(style) ? PaperPoints{p.height, p.width} : p;
}

PaperPoints pagePoints(const ListingStyle &style)
{
    return style.twoUp ? paperPoints(style.paper) : sheetPoints(style);
}

PrinterMetrics listingPageMetrics(const ListingStyle &style, int fontPoints)
{
    const PaperPoints page = pagePoints(style);
    const int points = listingFontPoints(fontPoints);
    PrinterMetrics m;
    m.PageWidth = (page.width - 2 * kPdfMarginPoints) * kTwipsPerPoint;
    m.PageHeight = (page.height - 2 * kPdfMarginPoints) * kTwipsPerPoint;
    m.CharWidth = static_cast<int>(std::lround(kCellWidthPerPoint * points));
    m.CharHeight = static_cast<int>(std::lround(kCellHeightPerPoint * points));
    return m;
}

PagePlacement placePages(double sheetWidth, double sheetHeight, double pageWidth,
                         double pageHeight, double gutter, bool twoUp)
{
    PagePlacement p;
    if (!twoUp || pageWidth <= 0 || pageHeight <= 0)
        return p;
    const double halfWidth = std::max(0.0, (sheetWidth - gutter) / 2);
    p.scale = std::min(halfWidth / pageWidth, sheetHeight / pageHeight);
    const double used = 2 * pageWidth * p.scale + gutter;
    p.left[0] = std::max(0.0, (sheetWidth - used) / 2);
    p.left[1] = p.left[0] + pageWidth * p.scale + gutter;
    p.top = std::max(0.0, (sheetHeight - pageHeight * p.scale) / 2);
    return p;
}

} // namespace tovrik
