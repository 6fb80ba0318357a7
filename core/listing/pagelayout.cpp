#include "core/listing/pagelayout.h"

#include <algorithm>
#include <cmath>

namespace tovrik {

int LinesPerPage(const PrinterMetrics &metrics, int tMarginMm)
{
    if (metrics.CharHeight <= 0)
        return 1;
    const double top = std::max(tMarginMm, 0) * TwipsPerMm;
    const double lines = (metrics.PageHeight - top) / (metrics.CharHeight * 1.25) - LineReserve;
    // nearbyint rounds in the default mode: to nearest, a half to even.
    return static_cast<int>(std::nearbyint(lines));
}

PagedDevice::PagedDevice(const PrinterMetrics &metrics, const OptionSettings &options,
                         PageSurface &surface)
    : m_metrics(metrics), m_options(options), m_surface(surface)
{
    m_top = std::max<int>(m_options.TMargin, 0) * TwipsPerMm;
}

int PagedDevice::startJob()
{
    if (const int e = m_surface.begin())
        return e;
    m_open = true;
    m_pageLine = 1;
    m_y = m_top;
    m_linesPerPage = LinesPerPage(m_metrics, m_options.TMargin);
    return 0;
}

int PagedDevice::prepareItem()
{
    m_itemLines = false;
    m_linesPerPage = LinesPerPage(m_metrics, m_options.TMargin);
    return 0;
}

void PagedDevice::breakPage()
{
    // A sheet is only started when something is printed on it.
    if (m_inked)
        m_pending = true;
    m_inked = false;
    m_pageLine = 1;
    m_y = m_top;
    m_linesPerPage = LinesPerPage(m_metrics, m_options.TMargin);
}

int PagedDevice::inkPage()
{
    if (m_pending) {
        m_pending = false;
        if (const int e = m_surface.newPage())
            return e;
    }
    if (!m_inked) {
        m_inked = true;
        ++m_pages;
    }
    return 0;
}

int PagedDevice::emitLine(LinePieces pieces)
{
    const double charHeight = m_metrics.CharHeight;
    // A folded line that would run past the foot goes to the next page whole.
    // Past a billion pieces the page has long broken anyway; the count stays an int here.
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size(), 1u << 30));
    if (count > 1 && m_inked && m_pageLine + count - 1 > m_linesPerPage)
        breakPage();
    for (const std::string_view piece : pieces) {
        // Never below the printable area, even for a line longer than a page.
        if (m_inked && m_y + charHeight > m_metrics.PageHeight)
            breakPage();
        if (const int e = inkPage())
            return e;
        m_utf8.clear();
        appendDecodedUtf8(m_utf8, m_encoding, piece);
        if (const int e = m_surface.drawText(m_y, m_utf8))
            return e;
        m_y += charHeight;
    }
    m_y += charHeight / LineGapDivisor;
    m_itemLines = true;
    if (m_pageLine >= m_linesPerPage) {
        breakPage();
    } else {
        m_pageLine += count;
        m_linesPerPage -= count - 1;
    }
    return 0;
}

int PagedDevice::endOfItem()
{
    if (m_options.ProcPage) {
        breakPage();
    } else if (m_inked && m_itemLines) {
        // No gap at the head of a fresh page, where it would only push the next item down,
        // nor after an item that printed nothing (a name not found).
        m_y += ItemGapSteps * static_cast<double>(m_metrics.CharHeight) / LineGapDivisor;
        m_pageLine += 2;
    }
    return 0;
}

int PagedDevice::finishJob()
{
    if (!m_open)
        return 0;
    m_open = false;
    return m_surface.end();
}

void PagedDevice::abortJob()
{
    if (m_open) {
        m_open = false;
        m_surface.abort();
    }
}

} // namespace tovrik
