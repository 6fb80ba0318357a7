#include "gui/listing/printsurface.h"

#include "core/text/errors.h"
#include "gui/app/printermetrics.h"
#include "gui/app/text.h"

#include <QFontMetricsF>
#include <QPrinter>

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
    const QFont font = printerFont();
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_unitsPerTwip = m_printer.resolution() / 1440.0;
    m_ascent = QFontMetricsF(font, &m_printer).ascent();
    return 0;
}

int PrintSurface::newPage()
{
    return m_printer.newPage() ? 0 : err::DeviceIO;
}

int PrintSurface::drawText(double y, std::string_view text)
{
    if (!text.empty())
        m_painter.drawText(QPointF(0, y * m_unitsPerTwip + m_ascent), fromCp932(text));
    return 0;
}

int PrintSurface::end()
{
    if (!m_painter.isActive())
        return 0;
    return m_painter.end() ? 0 : err::DeviceIO;
}

} // namespace tovrik
