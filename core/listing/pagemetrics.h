#pragma once
// The page a listing is laid out on, worked out without Qt: the printable area of a PDF
// page for a paper and orientation, the cell of the fixed-pitch font at a size, and where
// the pages sit on a sheet. The command-line lister folds by it and the PDF surface draws
// on exactly that area, so the two agree.

#include "core/listing/listingstyle.h"
#include "core/programstate.h"

namespace tovrik {

/// A PDF has no hardware margin. Qt's PDF writer keeps margins and paper in whole points,
/// so the margin is the fewest whole points that make at least 10 mm (29 pt, 10.2 mm).
inline constexpr int kPdfMarginPoints = 29;
/// Between the two pages of a two-up sheet.
inline constexpr int kTwoUpGutterPoints = 29;

/// The sizes a listing's type may take.
inline constexpr int kSmallestListingPoints = 6;
inline constexpr int kLargestListingPoints = 36;
/// The listing's font size: fontPoints within those; 0 or less takes the default 9.
int listingFontPoints(int fontPoints);

/// Landscape sheets: asked for, or two pages side by side.
bool landscapeSheet(const ListingStyle &style);

/// A paper's width and height in whole points, as the PDF writer rounds them.
struct PaperPoints
{
    int width = 0;
    int height = 0;
};
/// The paper upright.
PaperPoints paperPoints(PaperSize paper);
/// The sheet as it is fed (landscape swaps the sides).
PaperPoints sheetPoints(const ListingStyle &style);
/// The page a listing is laid out on: the sheet, or for two-up the portrait paper that is
/// then drawn scaled on half a landscape sheet.
PaperPoints pagePoints(const ListingStyle &style);

/// The printable PDF page of style (pagePoints less kPdfMarginPoints all round) and the
/// cell of "@" at listingFontPoints(fontPoints), in twips.
PrinterMetrics listingPageMetrics(const ListingStyle &style, int fontPoints);

/// Where the pages go on a sheet's printable area, in the sheet's units: one page as it
/// is, or two scaled alike to fit side by side with a gutter, centred on the sheet.
struct PagePlacement
{
    double scale = 1;
    double left[2] = {0, 0}; ///< the left edge of the first and second page
    double top = 0;
};
PagePlacement placePages(double sheetWidth, double sheetHeight, double pageWidth, double pageHeight,
                         double gutter, bool twoUp);

} // namespace tovrik
