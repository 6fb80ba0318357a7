#include "gui/app/printermetrics.h"

#include "core/listing/pagelayout.h"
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

PrinterMetrics measure(QPrinter &printer)
{
    const QFontMetricsF fm(printerFont(), &printer);
    const double perUnit = kTwipsPerInch / printer.resolution();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PrinterMetrics m;
    m.PageWidth = static_cast<int>(std::lround(page.width() * perUnit));
    m.PageHeight = static_cast<int>(std::lround(page.height() * perUnit));
    m.CharWidth = static_cast<int>(std::lround(fm.horizontalAdvance(QLatin1Char('@')) * perUnit));
    m.CharHeight = static_cast<int>(std::lround(fm.height() * perUnit));
    return m;
}

bool complete(const PrinterMetrics &m)
{
    return m.PageWidth > 0 && m.PageHeight > 0 && m.CharWidth > 0 && m.CharHeight > 0;
}

} // namespace

QFont printerFont()
{
    QFont font(QString::fromUtf8(kDefaultFontName));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(9);
    return font;
}

void setUpPdfPrinter(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!path.isEmpty())
        printer.setOutputFileName(path);
}

bool havePrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

PrinterMetrics measurePrinter()
{
    if (havePrinter()) {
        QPrinter printer(QPrinter::HighResolution);
        const PrinterMetrics m = measure(printer);
        if (complete(m))
            return m;
    }
    QPrinter pdf(QPrinter::HighResolution);
    setUpPdfPrinter(pdf);
    PrinterMetrics m = measure(pdf);
    if (!complete(m)) {
        // Font measurement failed (no fonts at all): the A4 page the core falls back on.
        m = kPdfPageMetrics;
    }
    return m;
}

} // namespace tovrik
