#include "gui/app/printermetrics.h"

#include "core/listing/pagemetrics.h"
#include "core/windowutil.h"
#include "gui/app/geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace tovrik {
namespace {

bool complete(const PrinterMetrics &m)
{
    return m.PageWidth > 0 && m.PageHeight > 0 && m.CharWidth > 0 && m.CharHeight > 0;
}

} // namespace

PrinterMetrics measurePage(QPrinter &printer, int fontPoints)
{
    const QFontMetricsF fm(printerFont(listingFontPoints(fontPoints)), &printer);
    const double perUnit = kTwipsPerInch / printer.resolution();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PrinterMetrics m;
    m.PageWidth = static_cast<int>(std::lround(page.width() * perUnit));
    m.PageHeight = static_cast<int>(std::lround(page.height() * perUnit));
    m.CharWidth = static_cast<int>(std::lround(fm.horizontalAdvance(QLatin1Char('@')) * perUnit));
    m.CharHeight = static_cast<int>(std::lround(fm.height() * perUnit));
    return m;
}

QFont printerFont(int points)
{
    QFont font(QString::fromUtf8(kDefaultFontName));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(points);
    return font;
}

void setUpSheet(QPrinter &printer, const ListingStyle &style)
{
    // From the same whole points the PDF's page is worked out from; a printer's driver
    // finds its own paper of that size.
    const PaperPoints paper = paperPoints(style.paper);
    printer.setPageSize(
        QPageSize(QSize(paper.width, paper.height), QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(landscapeSheet(style) ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait);
}

void setUpPdfPrinter(QPrinter &printer, const QString &path, const ListingStyle &style)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    setUpSheet(printer, style);
    const double m = kPdfMarginPoints;
    printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Point);
    if (!path.isEmpty())
        printer.setOutputFileName(path);
}

bool havePrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

PrinterMetrics measurePrinter(const ListingStyle &style, int fontPoints)
{
    if (havePrinter()) {
        // Two-up lays out upright pages of the paper, with the printer's own margins.
        ListingStyle page = style;
        if (page.twoUp)
            page.landscape = page.twoUp = false;
        QPrinter printer(QPrinter::HighResolution);
        setUpSheet(printer, page);
        const PrinterMetrics m = measurePage(printer, fontPoints);
        if (complete(m))
            return m;
    }
    // The PDF surface draws on exactly this page, and the command line folds by it.
    return listingPageMetrics(style, fontPoints);
}

PrinterMetrics measurePrinter()
{
    return measurePrinter(ListingStyle{}, 9);
}

} // namespace tovrik
