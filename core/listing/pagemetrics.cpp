#include "core/listing/pagemetrics.h"

#include <algorithm>
#include <cmath>

namespace tovrik {
namespace {

constexpr int kTwipsPerPoint = 20;

// "@" of the fixed-pitch Gothic font (IPAGothic) measured once under Qt at 9 pt on the
// 1200 dpi PDF printer: 90 twips wide, 193.63 high, at a font of 150 pixels. Qt sets a font
// in whole pixels of the device, so other sizes scale by that pixel size: 7 pt is 117
// pixels and its "@" 70.2 twips. The width is rounded up, so that a line folded to the
// page's columns never runs past the printable edge.
constexpr double kPixelsPerPoint = 1200.0 / 72;
constexpr double kCellWidthPerPixel = 90.0 / 150;
constexpr double kCellHeightPerPixel = 193.63 / 150;

constexpr int kDefaultFontPoints = 9;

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
    return std::clamp(fontPoints, kSmallestListingPoints, kLargestListingPoints);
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
    const double pixels = std::round(points * kPixelsPerPoint);
    // Less a hair, so that an exact 90.0 stays 90 whatever the floating point does.
    m.CharWidth = static_cast<int>(std::ceil(pixels * kCellWidthPerPixel - 1e-6));
    m.CharHeight = static_cast<int>(std::lround(pixels * kCellHeightPerPixel));
    return m;
}

PagePlacement placePages(double sheetWidth, double sheetHeight, double pageWidth, double pageHeight,
                         double gutter, bool twoUp)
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
