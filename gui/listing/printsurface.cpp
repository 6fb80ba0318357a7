#include "gui/listing/printsurface.h"

#include "core/files/safefile.h"
#include "core/text/errors.h"
#include "gui/app/geometry.h"
#include "gui/app/printermetrics.h"
#include "gui/app/text.h"

#include <QFontMetricsF>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace tovrik {

PrintSurface::~PrintSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

int PrintSurface::begin()
{
    if (!m_painter.begin(&m_printer))
        return err::DeviceUnavailable;
    m_font = printerFont();
    m_painter.setFont(m_font);
    m_painter.setPen(Qt::black);
    m_unitsPerTwip = m_printer.resolution() / kTwipsPerInch;
    m_ascent = QFontMetricsF(m_font, &m_printer).ascent();
    // Japanese Gothic fonts draw ' and " as curly typographic quotes, which reads wrongly
    // in code; a Latin fixed-pitch font has the straight ones.
    m_quoteFont = QFont(QStringLiteral("Monospace"));
    m_quoteFont.setStyleHint(QFont::TypeWriter);
    m_quoteFont.setPointSize(m_font.pointSize());
    return 0;
}

int PrintSurface::newPage()
{
    return m_printer.newPage() ? 0 : err::DeviceIO;
}

int PrintSurface::drawText(double y, std::string_view utf8, std::span<const InkRun>)
{
    if (utf8.empty())
        return 0;
    const QString line = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const double baseline = y * m_unitsPerTwip + m_ascent;
    const auto isQuote = [](QChar c) { return c == u'\'' || c == u'"'; };
    if (std::none_of(line.begin(), line.end(), isQuote)) {
        m_painter.drawText(QPointF(0, baseline), line);
        return 0;
    }
    // Runs between the quotes in the printer font; then each quote centred in its own
    // cell, so the columns stay where the printer font puts them.
    const QFontMetricsF fm(m_font, &m_printer);
    const QFontMetricsF quoteMetrics(m_quoteFont, &m_printer);
    struct Quote
    {
        double x;
        QChar c;
    };
    std::vector<Quote> quotes;
    double x = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !isQuote(line[i]))
            continue;
        if (i > start) {
            const QString run = line.mid(start, i - start);
            m_painter.drawText(QPointF(x, baseline), run);
            x += fm.horizontalAdvance(run);
        }
        if (i < line.size()) {
            const double cell = fm.horizontalAdvance(line[i]);
            quotes.push_back({x + (cell - quoteMetrics.horizontalAdvance(line[i])) / 2, line[i]});
            x += cell;
        }
        start = i + 1;
    }
    m_painter.setFont(m_quoteFont);
    for (const Quote &q : quotes)
        m_painter.drawText(QPointF(q.x, baseline), QString(q.c));
    m_painter.setFont(m_font);
    return 0;
}

int PrintSurface::end()
{
    if (!m_painter.isActive())
        return 0;
    return m_painter.end() ? 0 : err::DeviceIO;
}

PdfFileSurface::PdfFileSurface(std::string target, bool keepPartial)
    : m_target(std::move(target)), m_keepPartial(keepPartial),
      m_printer(QPrinter::HighResolution), m_pages(m_printer)
{
}

int PdfFileSurface::begin()
{
    if (const int e = m_scratch.open())
        return e;
    // The PDF writer opens its output by name: the scratch file's name through our own fd.
    setUpPdfPrinter(m_printer, QStringLiteral("/proc/self/fd/%1").arg(m_scratch.fd()));
    return m_pages.begin();
}

int PdfFileSurface::end()
{
    if (const int e = m_pages.end())
        return e;
    const int e = replaceFileFrom(m_target, m_scratch.fd());
    m_scratch.close();
    return e;
}

void PdfFileSurface::abort()
{
    if (m_keepPartial)
        end();
    else
        m_pages.end();
}

} // namespace tovrik
