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

namespace {

/// The counting pass's surface.
class NoSurface : public PageSurface
{
public:
    int begin() override { return 0; }
    int newPage() override { return 0; }
    int drawText(double, std::string_view, std::span<const InkRun>) override { return 0; }
    int end() override { return 0; }
};

} // namespace

PagedDevice::PagedDevice(const PrinterMetrics &metrics, const OptionSettings &options,
                         PageSurface &surface)
    : m_metrics(metrics), m_options(options), m_surface(surface)
{
    m_top = std::max<int>(m_options.TMargin, 0) * TwipsPerMm;
}

std::unique_ptr<ListingDevice> PagedDevice::pageCounter() const
{
    static NoSurface nowhere;
    auto counter = std::make_unique<PagedDevice>(m_metrics, m_options, nowhere);
    counter->m_counting = true;
    return counter;
}

int PagedDevice::startJob()
{
    if (!m_counting) {
        m_surface.setTitle(m_job.titleUtf8);
        if (const int e = m_surface.begin())
            return e;
    }
    m_open = true;
    startPage();
    return 0;
}

void PagedDevice::startPage()
{
    // The header's place is kept from the start, so a page holds what it will print.
    m_pageLine = 1 + headerLines();
    m_y = m_top + headerLines() * 1.25 * m_metrics.CharHeight;
    m_linesPerPage = LinesPerPage(m_metrics, m_options.TMargin);
}

int PagedDevice::prepareItem()
{
    ListingItemInfo item;
    item.encoding = m_encoding;
    return prepareItem(item);
}

int PagedDevice::prepareItem(const ListingItemInfo &item)
{
    const bool gapAfterLast = m_itemLines;
    m_item = item;
    m_encoding = item.encoding;
    m_itemLines = false;
    m_sectionMark = !item.sectionUtf8.empty();
    m_linesPerPage = LinesPerPage(m_metrics, m_options.TMargin);
    if (item.memberStart) {
        m_itemEnded = false;
        breakPage();
    } else if (m_itemEnded) {
        m_itemEnded = false;
        // A short section follows the last on its page when it fits there whole.
        const int capacity = LinesPerPage(m_metrics, m_options.TMargin) - headerLines();
        const bool isShort = item.itemLines * 3 < capacity;
        const int gap = gapAfterLast ? 2 : 0;
        if (m_inked && isShort && m_pageLine + gap + item.itemLines - 1 <= m_linesPerPage) {
            if (gap) {
                m_y += ItemGapSteps * static_cast<double>(m_metrics.CharHeight) / LineGapDivisor;
                m_pageLine += gap;
            }
        } else {
            breakPage();
        }
    }
    // The title waits for the member's first line, so the page it heads names that line's
    // section.
    m_titlePending = item.memberStart && !item.memberUtf8.empty();
    return 0;
}

void PagedDevice::breakPage()
{
    // A sheet is only started when something is printed on it.
    if (m_inked)
        m_pending = true;
    m_inked = false;
    startPage();
}

int PagedDevice::inkPage()
{
    if (m_pending) {
        m_pending = false;
        if (!m_counting) {
            if (const int e = m_surface.newPage())
                return e;
        }
    }
    if (!m_inked) {
        m_inked = true;
        ++m_pages;
        if (m_job.pageHeader && !m_counting) {
            const std::string header = pageHeaderText(m_job, m_item, m_pages);
            const InkRun run{0, static_cast<std::uint32_t>(header.size()), Ink::Header};
            if (const int e = m_surface.drawText(m_top, header, std::span(&run, 1)))
                return e;
        }
    }
    return 0;
}

int PagedDevice::drawTitle()
{
    if (const int e = inkPage())
        return e;
    if (!m_counting) {
        const std::string title = memberTitleText(m_item);
        m_surface.mark(m_y, {m_item.memberUtf8, 0});
        const InkRun run{0, static_cast<std::uint32_t>(title.size()), Ink::Header};
        if (const int e = m_surface.drawText(m_y, title, std::span(&run, 1)))
            return e;
    }
    m_y += m_metrics.CharHeight + m_metrics.CharHeight / static_cast<double>(LineGapDivisor);
    if (m_pageLine >= m_linesPerPage)
        breakPage();
    else
        ++m_pageLine;
    return 0;
}

int PagedDevice::drawPiece(std::string_view piece, std::span<const InkRun> runs)
{
    if (m_sectionMark) {
        m_sectionMark = false;
        if (!m_counting)
            m_surface.mark(m_y, {m_item.sectionUtf8, 1});
    }
    if (m_counting)
        return 0;
    m_utf8.clear();
    m_runs.clear();
    // Each run decoded on its own: its UTF-8 offsets come out of the decoding.
    std::size_t pos = 0;
    for (const InkRun &r : runs) {
        if (r.begin < pos || r.begin + r.length > piece.size())
            continue;
        appendDecodedUtf8(m_utf8, m_encoding, piece.substr(pos, r.begin - pos));
        const std::size_t start = m_utf8.size();
        appendDecodedUtf8(m_utf8, m_encoding, piece.substr(r.begin, r.length));
        m_runs.push_back({static_cast<std::uint32_t>(start),
                          static_cast<std::uint32_t>(m_utf8.size() - start), r.ink});
        pos = r.begin + r.length;
    }
    appendDecodedUtf8(m_utf8, m_encoding, piece.substr(pos));
    return m_surface.drawText(m_y, m_utf8, m_runs);
}

int PagedDevice::emitInkedLine(LinePieces pieces, PieceInks inks)
{
    const double charHeight = m_metrics.CharHeight;
    // A folded line that would run past the foot goes to the next page whole.
    // Past a billion pieces the page has long broken anyway; the count stays an int here.
    if (m_titlePending) {
        m_titlePending = false;
        if (const int e = drawTitle())
            return e;
    }
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size(), 1u << 30));
    if (count > 1 && m_inked && m_pageLine + count - 1 > m_linesPerPage)
        breakPage();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Never below the printable area, even for a line longer than a page.
        if (m_inked && m_y + charHeight > m_metrics.PageHeight)
            breakPage();
        if (const int e = inkPage())
            return e;
        if (const int e = drawPiece(pieces[i], i < inks.size() ? inks[i]
                                                               : std::span<const InkRun>{}))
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
        // Whether the next item takes a sheet of its own is its own length's question.
        if (m_job.continueShort)
            m_itemEnded = true;
        else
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
    return m_counting ? 0 : m_surface.end();
}

void PagedDevice::abortJob()
{
    if (m_open) {
        m_open = false;
        if (!m_counting)
            m_surface.abort();
    }
}

} // namespace tovrik
