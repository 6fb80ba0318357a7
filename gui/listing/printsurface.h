#pragma once
// The printed page of a listing, drawn with QPainter on a printer or a PDF file.

#include "core/files/safefile.h"
#include "core/listing/listingstyle.h"
#include "core/listing/pagelayout.h"
#include "core/listing/pagemetrics.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QPrinter>
#include <QRawFont>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovrik {

/// How an ink is drawn: the colour on paper, and the weight and slant of the font.
struct InkLook
{
    QColor colour;
    bool bold = false;
    bool italic = false;
};
/// Always: colours dark enough for paper; Mono: black, keywords bold, comments italic;
/// Never: everything plain black.
InkLook inkLook(Ink ink, ListingColour colour);

/// Draws each line from x = 0 in the printer font; positions are twips from the top of the
/// printable area. Two-up puts two pages, scaled alike, side by side on each sheet.
class PrintSurface : public PageSurface
{
public:
    explicit PrintSurface(QPrinter &printer) : m_printer(printer) {}
    ~PrintSurface() override;

    /// The paper, orientation, two-up, colour and font size of the pages; before begin.
    /// The printer is given the paper at once.
    void setStyle(const ListingStyle &style, int fontPoints);

    int begin() override;
    int newPage() override;
    using PageSurface::drawText;
    int drawText(double y, std::string_view utf8, std::span<const InkRun> runs) override;
    void mark(double y, const PageMark &mark) override;
    int end() override;

    /// A mark where it fell: the sheet (0 for the first) and points from its top edge.
    struct PlacedMark
    {
        int sheet = 0;
        double top = 0;
        PageMark mark;
    };
    const std::vector<PlacedMark> &marks() const { return m_marks; }

private:
    /// A face's glyphs, looked up once per character: shaping every part of a line anew
    /// is most of the time a listing takes.
    struct FaceGlyphs
    {
        QFont font;
        QRawFont raw;
        std::array<quint32, 128> ascii{};
        std::unordered_map<char32_t, quint32> other;
        bool ready = false;
    };
    void placePage();
    void useInk(Ink ink);
    double advance(char32_t c);
    quint32 glyphOf(FaceGlyphs &face, char32_t c);
    void flushGlyphs(double baseline);

    QPrinter &m_printer;
    ListingStyle m_style;
    int m_fontPoints = 9;
    QPainter m_painter;
    QFont m_font;
    QFont m_quoteFont;
    /// Plain, bold, italic, bold italic: of the printer font and of the quotes' font.
    std::array<FaceGlyphs, 4> m_faces;
    std::array<FaceGlyphs, 4> m_quoteFaces;
    /// The glyphs of the part of a line being gathered, all of one face and ink.
    FaceGlyphs *m_runFace = nullptr;
    Ink m_runInk = Ink::Plain;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    QGlyphRun m_glyphRun;
    double m_unitsPerTwip = 1;
    double m_ascent = 0;
    std::optional<QFontMetricsF> m_metrics;
    std::optional<QFontMetricsF> m_quoteMetrics;
    std::array<double, 2> m_quoteAdvance{}; ///< of ' and "
    /// Each character's advance in the printer font, measured once: ASCII and the rest.
    std::array<double, 128> m_asciiAdvance{};
    std::unordered_map<char32_t, double> m_advance;
    PagePlacement m_placement;
    double m_sheetTop = 0; ///< the printable area's top edge on the paper, device units
    int m_page = 0;        ///< pages begun, less one
    Ink m_ink = Ink::Plain;
    std::vector<Ink> m_byteInks;
    std::vector<PlacedMark> m_marks;
};

/// A PDF file of the listing's pages. It is made in an unnamed scratch file (nothing is
/// left behind, however the program ends) and then given its name, so an old file of that
/// name stays whole until the new one is complete. Its title and bookmarks are added to
/// the scratch file before that.
class PdfFileSurface : public PageSurface
{
public:
    /// keepPartial: a run that stops early still saves its pages, as a printer prints them.
    PdfFileSurface(std::string target, bool keepPartial);

    /// As PrintSurface::setStyle; the page gets the PDF's margins too.
    void setStyle(const ListingStyle &style, int fontPoints);

    int begin() override;
    int newPage() override { return m_pages.newPage(); }
    using PageSurface::drawText;
    int drawText(double y, std::string_view utf8, std::span<const InkRun> runs) override
    {
        return m_pages.drawText(y, utf8, runs);
    }
    void mark(double y, const PageMark &mark) override { m_pages.mark(y, mark); }
    void setTitle(std::string_view utf8) override { m_title = utf8; }
    int end() override;
    void abort() override;

private:
    std::string m_target;
    bool m_keepPartial;
    ListingStyle m_style;
    std::string m_title;
    PrivateTempFile m_scratch;
    QPrinter m_printer;
    PrintSurface m_pages;
};

} // namespace tovrik
