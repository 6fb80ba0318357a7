#include "gui/listing/printsurface.h"

#include "core/files/safefile.h"
#include "core/listing/pdfoutline.h"
#include "core/text/errors.h"
#include "gui/app/geometry.h"
#include "gui/app/printermetrics.h"
#include "gui/app/text.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <vector>

namespace tovrik {
namespace {

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

/// Which of the four faces (plain, bold, italic, both) a look takes.
int face(const InkLook &look)
{
    return (look.bold ? 1 : 0) + (look.italic ? 2 : 0);
}

QFont faceOf(const QFont &font, int face)
{
    QFont f = font;
    f.setBold(face & 1);
    f.setItalic(face & 2);
    return f;
}

} // namespace

InkLook inkLook(Ink ink, ListingColour colour)
{
    if (colour == ListingColour::Never)
        return {Qt::black};
    if (colour == ListingColour::Mono) {
        return {Qt::black, ink == Ink::Keyword || ink == Ink::Header, ink == Ink::Comment};
    }
    // Dark enough to read on paper and to tell apart from black on a colour printer.
    switch (ink) {
    case Ink::Plain:
        break;
    case Ink::Keyword:
        return {QColor(0, 0, 160)};
    case Ink::Comment:
        return {QColor(0, 112, 0), false, true};
    case Ink::String:
        return {QColor(163, 21, 21)};
    case Ink::Number:
        return {QColor(128, 0, 128)};
    case Ink::Preprocessor:
        return {QColor(150, 75, 0)};
    case Ink::Attribute:
        return {QColor(0, 105, 125)};
    case Ink::LineNumber:
        return {QColor(105, 105, 105)};
    case Ink::Header:
        return {Qt::black, true};
    }
    return {Qt::black};
}

PrintSurface::~PrintSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PrintSurface::setStyle(const ListingStyle &style, int fontPoints)
{
    m_style = style;
    m_fontPoints = listingFontPoints(fontPoints);
    setUpSheet(m_printer, style);
}

int PrintSurface::begin()
{
    m_page = 0;
    m_marks.clear();
    if (!m_painter.begin(&m_printer))
        return err::DeviceUnavailable;
    m_font = printerFont(m_fontPoints);
    m_painter.setFont(m_font);
    m_painter.setPen(Qt::black);
    m_ink = Ink::Plain;
    m_unitsPerTwip = m_printer.resolution() / kTwipsPerInch;
    m_metrics.emplace(m_font, &m_printer);
    m_ascent = m_metrics->ascent();
    for (char16_t c = 0; c < m_asciiAdvance.size(); ++c)
        m_asciiAdvance[c] = m_metrics->horizontalAdvance(QChar(c));
    m_advance.clear();
    // Japanese Gothic fonts draw ' and " as curly typographic quotes, which reads wrongly
    // in code; a Latin fixed-pitch font has the straight ones.
    m_quoteFont = QFont(QStringLiteral("Monospace"));
    m_quoteFont.setStyleHint(QFont::TypeWriter);
    m_quoteFont.setPointSize(m_font.pointSize());
    m_quoteMetrics.emplace(m_quoteFont, &m_printer);
    for (int f = 0; f < 4; ++f) {
        m_faces[f] = faceOf(m_font, f);
        m_quoteFaces[f] = faceOf(m_quoteFont, f);
    }

    const int resolution = m_printer.resolution();
    QPageLayout layout = m_printer.pageLayout();
    const QRect sheet = layout.paintRectPixels(resolution);
    m_sheetTop = sheet.top();
    // Two-up draws the upright page, as it was laid out, scaled onto half the sheet.
    layout.setOrientation(QPageLayout::Portrait);
    const QRect page = layout.paintRectPixels(resolution);
    m_placement = placePages(sheet.width(), sheet.height(), page.width(), page.height(),
                             kTwoUpGutterPoints * resolution / 72.0, m_style.twoUp);
    placePage();
    return 0;
}

void PrintSurface::placePage()
{
    const int side = m_style.twoUp ? m_page % 2 : 0;
    QTransform t;
    t.translate(m_placement.left[side], m_placement.top);
    t.scale(m_placement.scale, m_placement.scale);
    m_painter.setTransform(t);
}

int PrintSurface::newPage()
{
    ++m_page;
    if (!(m_style.twoUp && m_page % 2 == 1) && !m_printer.newPage())
        return err::DeviceIO;
    placePage();
    return 0;
}

void PrintSurface::useInk(Ink ink)
{
    if (ink == m_ink)
        return;
    const InkLook was = inkLook(m_ink, m_style.colour);
    const InkLook look = inkLook(ink, m_style.colour);
    m_ink = ink;
    if (look.colour != was.colour)
        m_painter.setPen(look.colour);
    if (face(look) != face(was))
        m_painter.setFont(m_faces[face(look)]);
}

double PrintSurface::advance(QStringView text)
{
    // The font is fixed pitch, without kerning: a text's advance is its characters' sum,
    // and measuring each character once is far cheaper than shaping every part of a line.
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < m_asciiAdvance.size()) {
            x += m_asciiAdvance[c];
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            x += m_metrics->horizontalAdvance(text.mid(i, 2).toString());
            ++i;
        } else {
            auto it = m_advance.find(c);
            if (it == m_advance.end())
                it = m_advance.emplace(c, m_metrics->horizontalAdvance(QChar(c))).first;
            x += it->second;
        }
    }
    return x;
}

int PrintSurface::drawText(double y, std::string_view utf8, std::span<const InkRun> runs)
{
    if (utf8.empty())
        return 0;
    const QString line = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const double baseline = y * m_unitsPerTwip + m_ascent;
    const bool inked = !runs.empty() && m_style.colour != ListingColour::Never;
    if (!inked && std::none_of(line.begin(), line.end(), isQuote)) {
        useInk(Ink::Plain);
        m_painter.drawText(QPointF(0, baseline), line);
        return 0;
    }

    // Each UTF-16 unit's ink, from the runs' byte offsets.
    m_inks.assign(static_cast<std::size_t>(line.size()), Ink::Plain);
    if (inked) {
        std::vector<Ink> &byteInks = m_byteInks;
        byteInks.assign(utf8.size(), Ink::Plain);
        for (const InkRun &r : runs) {
            const std::size_t b = std::min<std::size_t>(r.begin, utf8.size());
            const std::size_t e = std::min<std::size_t>(b + r.length, utf8.size());
            std::fill(byteInks.begin() + b, byteInks.begin() + e, r.ink);
        }
        std::size_t unit = 0;
        for (std::size_t i = 0; i < utf8.size() && unit < m_inks.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if ((byte & 0xC0) == 0x80)
                continue;
            m_inks[unit++] = byteInks[i];
            // Four-byte characters take two units.
            if (byte >= 0xF0 && unit < m_inks.size())
                m_inks[unit++] = byteInks[i];
        }
    }

    // Every part at the advance of the text before it in the printer font, whatever its
    // face, so the columns stay where the plain font puts them; each quote centred in its
    // own cell in the Latin font.
    const qsizetype n = line.size();
    double x = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool quote = i < n && isQuote(line[i]);
        if (i < n && !quote && m_inks[i] == m_inks[start])
            continue;
        if (i > start) {
            const QString part = line.mid(start, i - start);
            useInk(m_inks[start]);
            m_painter.drawText(QPointF(x, baseline), part);
            x += advance(part);
        }
        start = i;
        if (quote) {
            useInk(m_inks[i]);
            const double cell = advance(QStringView(line).mid(i, 1));
            const int f = face(inkLook(m_ink, m_style.colour));
            m_painter.setFont(m_quoteFaces[f]);
            m_painter.drawText(
                QPointF(x + (cell - m_quoteMetrics->horizontalAdvance(line[i])) / 2, baseline),
                QString(line[i]));
            m_painter.setFont(m_faces[f]);
            x += cell;
            start = i + 1;
        }
    }
    return 0;
}

void PrintSurface::mark(double y, const PageMark &mark)
{
    const double device = m_sheetTop + m_placement.top + m_placement.scale * y * m_unitsPerTwip;
    const int sheet = m_style.twoUp ? m_page / 2 : m_page;
    m_marks.push_back({sheet, device * 72 / m_printer.resolution(), mark});
}

int PrintSurface::end()
{
    if (!m_painter.isActive())
        return 0;
    return m_painter.end() ? 0 : err::DeviceIO;
}

namespace {

/// Members at the top, each section under the member before it (at the top when there is
/// none, as in the listing of one file).
PdfOutline outlineOf(const std::string &title, const std::vector<PrintSurface::PlacedMark> &marks)
{
    PdfOutline outline;
    outline.title = title;
    bool member = false;
    for (const PrintSurface::PlacedMark &m : marks) {
        PdfBookmark b{m.mark.titleUtf8, m.sheet, m.top, false, {}};
        if (m.mark.level > 0 && member) {
            outline.bookmarks.back().children.push_back(std::move(b));
            continue;
        }
        member = m.mark.level == 0;
        outline.bookmarks.push_back(std::move(b));
    }
    return outline;
}

} // namespace

PdfFileSurface::PdfFileSurface(std::string target, bool keepPartial)
    : m_target(std::move(target)), m_keepPartial(keepPartial), m_printer(QPrinter::HighResolution),
      m_pages(m_printer)
{
}

void PdfFileSurface::setStyle(const ListingStyle &style, int fontPoints)
{
    m_style = style;
    m_pages.setStyle(style, fontPoints);
}

int PdfFileSurface::begin()
{
    if (const int e = m_scratch.open())
        return e;
    // The PDF writer opens its output by name: the scratch file's name through our own fd.
    setUpPdfPrinter(m_printer, QStringLiteral("/proc/self/fd/%1").arg(m_scratch.fd()), m_style);
    return m_pages.begin();
}

int PdfFileSurface::end()
{
    if (const int e = m_pages.end())
        return e;
    if (!m_title.empty() || !m_pages.marks().empty()) {
        // The pages are whole without it: a file that cannot take the outline is kept as
        // it is (appendPdfOutline cuts back what it began) rather than lost.
        const PdfOutlineResult r =
            appendPdfOutline(m_scratch.fd(), outlineOf(m_title, m_pages.marks()));
        if (!r)
            qWarning("PDF bookmarks not added: %s", r.reason.c_str());
    }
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
