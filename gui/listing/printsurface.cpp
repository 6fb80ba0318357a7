#include "gui/listing/printsurface.h"

#include "core/files/safefile.h"
#include "core/listing/pdfoutline.h"
#include "core/text/codec.h"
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

bool isQuote(char32_t c)
{
    return c == U'\'' || c == U'"';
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
    m_quoteAdvance = {m_quoteMetrics->horizontalAdvance(u'\''),
                      m_quoteMetrics->horizontalAdvance(u'"')};
    for (int f = 0; f < 4; ++f) {
        m_faces[f] = FaceGlyphs();
        m_faces[f].font = faceOf(m_font, f);
        m_quoteFaces[f] = FaceGlyphs();
        m_quoteFaces[f].font = faceOf(m_quoteFont, f);
    }
    m_runFace = nullptr;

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
}

double PrintSurface::advance(char32_t c)
{
    // The font is fixed pitch, without kerning: a text's advance is its characters' sum.
    if (c < m_asciiAdvance.size())
        return m_asciiAdvance[c];
    auto it = m_advance.find(c);
    if (it == m_advance.end())
        it = m_advance.emplace(c, m_metrics->horizontalAdvance(QString::fromUcs4(&c, 1))).first;
    return it->second;
}

quint32 PrintSurface::glyphOf(FaceGlyphs &face, char32_t c)
{
    if (!face.ready) {
        face.ready = true;
        // The font as the printer resolves it, so that the glyphs have the size drawText
        // gives them.
        face.raw = QRawFont::fromFont(QFont(face.font, &m_printer));
        for (char32_t a = 0; a < face.ascii.size(); ++a)
            face.ascii[a] = face.raw.isValid() && face.raw.supportsCharacter(a)
                                ? face.raw.glyphIndexesForString(QString(QChar(a))).value(0)
                                : 0;
    }
    if (c < face.ascii.size())
        return face.ascii[c];
    auto it = face.other.find(c);
    if (it == face.other.end()) {
        quint32 g = 0;
        if (face.raw.isValid() && face.raw.supportsCharacter(c))
            g = face.raw.glyphIndexesForString(QString::fromUcs4(&c, 1)).value(0);
        it = face.other.emplace(c, g).first;
    }
    return it->second;
}

void PrintSurface::flushGlyphs(double baseline)
{
    if (m_glyphs.isEmpty())
        return;
    useInk(m_runInk);
    m_glyphRun.setRawFont(m_runFace->raw);
    m_glyphRun.setGlyphIndexes(m_glyphs);
    m_glyphRun.setPositions(m_positions);
    m_painter.drawGlyphRun(QPointF(0, baseline), m_glyphRun);
    m_glyphs.clear();
    m_positions.clear();
}

int PrintSurface::drawText(double y, std::string_view utf8, std::span<const InkRun> runs)
{
    if (utf8.empty())
        return 0;
    const double baseline = y * m_unitsPerTwip + m_ascent;
    const bool inked = !runs.empty() && m_style.colour != ListingColour::Never;
    if (inked) {
        m_byteInks.assign(utf8.size(), Ink::Plain);
        for (const InkRun &r : runs) {
            const std::size_t b = std::min<std::size_t>(r.begin, utf8.size());
            const std::size_t e = std::min<std::size_t>(b + r.length, utf8.size());
            std::fill(m_byteInks.begin() + b, m_byteInks.begin() + e, r.ink);
        }
    }

    // Every glyph at the advance of the text before it in the printer font, whatever its
    // face, so the columns stay where the plain font puts them; each quote centred in its
    // own cell in the Latin font. Glyphs of one face and ink go out as one run; spaces
    // put no ink on the page and need not end one.
    double x = 0;
    m_runFace = nullptr;
    for (std::size_t i = 0; i < utf8.size();) {
        const Ink ink = inked ? m_byteInks[i] : Ink::Plain;
        const std::string_view rest = utf8.substr(i);
        char32_t c = U'\uFFFD';
        if (const std::size_t n = validUtf8At(rest)) {
            c = utf8CodePoint(rest, n);
            i += n;
        } else {
            i += brokenUtf8Length(rest);
        }
        const double cell = advance(c);
        if (c == U' ') {
            x += cell;
            continue;
        }
        const bool quote = isQuote(c);
        const int f = face(inkLook(ink, m_style.colour));
        FaceGlyphs &glyphs = quote ? m_quoteFaces[f] : m_faces[f];
        const quint32 g = glyphOf(glyphs, c);
        if (&glyphs != m_runFace || ink != m_runInk || g == 0) {
            flushGlyphs(baseline);
            m_runFace = &glyphs;
            m_runInk = ink;
        }
        if (g == 0) {
            // Not in the font: drawText finds one that has it.
            useInk(ink);
            m_painter.setFont(glyphs.font);
            m_painter.drawText(QPointF(x, baseline), QString::fromUcs4(&c, 1));
            m_runFace = nullptr;
        } else {
            const double left =
                quote ? x + (cell - m_quoteAdvance[c == U'"']) / 2 : x;
            m_glyphs.push_back(g);
            m_positions.push_back(QPointF(left, 0));
        }
        x += cell;
    }
    flushGlyphs(baseline);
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
    const int e = replaceFileFrom(m_target, m_scratch.fd(), SaveFlush::System);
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
