#pragma once
// The printer's page and character size, measured once at start-up and again for a
// listing's paper, and the paper a printer is given.

#include "core/listing/listingstyle.h"
#include "core/programstate.h"

#include <QFont>

class QPrinter;

namespace tovrik {

/// Printable width and height and the size of "@" in the fixed-pitch font at fontPoints,
/// in twips, of the page a listing of style is laid out on (for two-up, the upright page
/// drawn scaled on half a sheet). On the default printer with the style's paper; without
/// one, the PDF's page (listingPageMetrics). No value is 0.
PrinterMetrics measurePrinter(const ListingStyle &style, int fontPoints);
/// The same for the default style at 9 points, as the options are checked against.
PrinterMetrics measurePrinter();

/// What printer's page measures as it is set up, with the font at fontPoints.
PrinterMetrics measurePage(QPrinter &printer, int fontPoints);

/// The fixed-pitch font the metrics are measured with and listings are printed in.
QFont printerFont(int points = 9);

/// Gives printer the style's paper, and the orientation of its sheet.
void setUpSheet(QPrinter &printer, const ListingStyle &style);

/// Makes printer write a PDF of the style's sheets to path, with the PDF's margins that
/// stand in for a printer's hardware margin (kPdfMarginPoints).
void setUpPdfPrinter(QPrinter &printer, const QString &path = {}, const ListingStyle &style = {});

/// True when the system has a default printer.
bool havePrinter();

} // namespace tovrik
