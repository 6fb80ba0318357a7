// The printed page read back by poppler: paper, the PDF's margins, two-up, inks, the
// column grid, title and bookmarks.
#include "core/listing/pagemetrics.h"
#include "gui/app/fonts.h"
#include "gui/app/printermetrics.h"
#include "gui/listing/printsurface.h"
#include "tests/support/guisupport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace tovrik;

// Writes small PDFs through PdfFileSurface and reads them back with the poppler tools, so the
// checks are made on what a reader of the file would get. writePdf drives the surface. wordsOf and
// findWord give text positions in points, pdfInfo gives document fields, and render, inkIn and
// inkOf turn the pixels under a word back into an Ink. Most tests take a row from the _data slot
// of the same name, write into a temporary directory of their own and compare. The first test
// writes no PDF: it compares two ways of measuring a page. ListingStyle is registered as a
// metatype because it is itself a test column.
Q_DECLARE_METATYPE(tovrik::ListingStyle)

namespace {

/// A word as pdftotext -bbox places it: its sheet (0 for the first) and box in points.
struct Word
{
    int sheet = 0;
    QString text;
    QRectF box;
};

// Walks the output in document order: a page tag moves on to the next sheet, and a word tag is
// stored with the sheet reached so far. The result keeps pdftotext's order, which
// everyCharacterKeepsItsColumn relies on; output without tags gives an empty vector.
std::vector<Word> wordsOf(const QString &pdf)
{
    const QString html = test::programOutput("pdftotext", {"-bbox", pdf, "-"});
    // The page alternative has no groups of its own, so the loop tells the two apart by the whole
    // match. The text group can stop at the first "<" because one inside a word arrives as an
    // entity.
    static const QRegularExpression tag(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::vector<Word> out;
    // One before the first sheet, so that the first page tag makes it 0.
    int sheet = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == "<page ") {
            ++sheet;
            continue;
        }
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace("&quot;", "\"").replace("&apos;", "'").replace("&lt;", "<");
        // "&amp;" has to come last. A literal "&lt;" on the page arrives as "&amp;lt;"; undoing
        // the ampersand first would make "&lt;" of it and then "<".
        text.replace("&gt;", ">").replace("&amp;", "&");
        out.push_back({sheet, text, QRectF(from, to)});
    }
    return out;
}

// The whole text must match, and the first such word wins. The pointer goes into words, so the
// vector must outlive it unchanged; null means the word is not there.
const Word *findWord(const std::vector<Word> &words, const QString &text)
{
    for (const Word &w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

// Finds the line "key: value" in pdfinfo's output, so that "Pages:   3" gives "3", and returns an
// empty string when there is none. The key goes into the pattern unescaped and must hold no
// regular expression characters.
QString pdfInfo(const QString &pdf, const QString &key)
{
    const auto m = QRegularExpression("^" + key + ":\\s+(.*)$", QRegularExpression::MultilineOption)
                       .match(test::programOutput("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

/// The first sheet as pdftoppm renders it at dpi.
QImage render(const QString &pdf, int dpi)
{
    // With -singlefile the image is named exactly stem.png, with no page number added, which is
    // why the name can be put together here. If no image could be read, the result is a null
    // QImage.
    const QString stem = pdf + "-page";
    test::programOutput("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1",
                                     "-singlefile", "-png", pdf, stem});
    return QImage(stem + ".png");
}

/// The mean of the inked pixels of box (points) on a page rendered at dpi.
QColor inkIn(const QImage &page, const QRectF &box, int dpi)
{
    // Pixels per point: at 150 dpi k is about 2.08, so a box starting 29 pt down is read from
    // pixel row 60. Both ends of the box are included and nothing is clamped, so the box must lie
    // on the page.
    const double k = dpi / 72.0;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = int(box.top() * k); y <= int(box.bottom() * k); ++y) {
        for (int x = int(box.left() * k); x <= int(box.right() * k); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Leaves out the paper (765 for white) and the pale edges of strokes, which would wash
            // out the mean. A grey of 160 sums to 480 and is skipped; one of 140 sums to 420 and
            // counts.
            if (c.red() + c.green() + c.blue() > 450)
                continue;
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    // A box without ink gives an invalid colour, which the caller tests with isValid(), and not a
    // division by zero.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

/// The ink of inks whose colour on paper c is: grey is Plain (antialiased black), any
/// other the nearest coloured one.
Ink inkOf(const QColor &c, const std::vector<Ink> &inks)
{
    // The spread between the strongest and the weakest channel. Black blended into white keeps the
    // three equal: (60, 60, 60) gives 0, while (40, 40, 160) gives 120.
    const int chroma =
        std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    if (chroma < 40)
        return Ink::Plain;
    Ink best = Ink::Plain;
    // Larger than any distance between two colours, which is at most about 442, so the first
    // coloured ink is always taken.
    double bestDistance = 1e9;
    for (const Ink ink : inks) {
        // Looked up as for Always whatever mode the page was printed in, so colour that slips into
        // a Mono or Never page is recognised as a coloured ink and fails the check there.
        const QColor o = inkLook(ink, ListingColour::Always).colour;
        const double d = std::hypot(c.red() - o.red(), c.green() - o.green(), c.blue() - o.blue());
        if (ink != Ink::Plain && d < bestDistance) {
            bestDistance = d;
            best = ink;
        }
    }
    return best;
}

// Counts over the whole sheet, so two results compare only when both pages were rendered at the
// same dpi.
int darkPixels(const QImage &page)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            n += qGray(page.pixel(x, y)) < 128;
    }
    return n;
}

// Sets just these four fields; the rest of the style keeps its defaults.
ListingStyle styleOf(PaperSize paper, bool landscape, bool twoUp,
                     ListingColour colour = ListingColour::Always)
{
    ListingStyle s;
    s.paper = paper;
    s.landscape = landscape;
    s.twoUp = twoUp;
    s.colour = colour;
    return s;
}

/// A line and its runs, as the listing hands them on.
struct Line
{
    // Passed to drawText as it stands. 0 is the top of the printable area, which
    // pagesSitOnTheirPaper expects 29 pt down the sheet.
    double y;
    std::string utf8;
    // Byte offset into utf8, byte length and ink; empty for a line without inks.
    std::vector<InkRun> runs;
};

/// A PDF of pages of lines, through the surface; marks go before each page's lines.
bool writePdf(const QString &path, const ListingStyle &style, int fontPoints,
              const std::vector<std::vector<Line>> &pages,
              const std::vector<std::vector<PageMark>> &marks = {}, const std::string &title = {})
{
    // Style and title are set before begin. The surface's calls return 0 for success, and the
    // first failure ends the writing with false, so callers check the result before they read the
    // file.
    PdfFileSurface surface(path.toStdString(), false);
    surface.setStyle(style, fontPoints);
    surface.setTitle(title);
    if (surface.begin())
        return false;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The first page is already open after begin, so three pages take two calls of newPage.
        if (p > 0 && surface.newPage())
            return false;
        // marks may be shorter than pages: the pages past its end get no bookmarks.
        if (p < marks.size()) {
            for (const PageMark &m : marks[p])
                surface.mark(0, m);
        }
        for (const Line &l : pages[p]) {
            if (surface.drawText(l.y, l.utf8, l.runs))
                return false;
        }
    }
    return surface.end() == 0;
}

} // namespace

class TestPrintSurface : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the substitutions are in place before a
    // font is measured or drawn.
    void initTestCase() { registerFontSubstitutions(); }

    void pdfPageIsTheCommandLinesPage_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("a4") << int(PaperSize::A4) << false;
        QTest::newRow("a4 landscape") << int(PaperSize::A4) << true;
        QTest::newRow("a3") << int(PaperSize::A3) << false;
        QTest::newRow("jis b5") << int(PaperSize::B5) << false;
        QTest::newRow("letter landscape") << int(PaperSize::Letter) << true;
        QTest::newRow("legal") << int(PaperSize::Legal) << false;
    }
    void pdfPageIsTheCommandLinesPage()
    {
        // tovrik-list folds its text for listingPageMetrics without Qt; the PDF surface
        // draws on what Qt measures here.
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        const ListingStyle style = styleOf(PaperSize(paper), landscape, false);
        QPrinter printer(QPrinter::HighResolution);
        setUpPdfPrinter(printer, {}, style);
        const PrinterMetrics expected = listingPageMetrics(style, 9);
        const PrinterMetrics page = measurePage(printer, 9);
        // Qt rounds the printable rectangle to whole pixels: up to one (1.2 twips) more,
        // never less.
        QVERIFY2(page.PageWidth - expected.PageWidth >= 0 &&
                     page.PageWidth - expected.PageWidth <= 2,
                 qPrintable(QString::number(page.PageWidth)));
        QVERIFY2(page.PageHeight - expected.PageHeight >= 0 &&
                     page.PageHeight - expected.PageHeight <= 2,
                 qPrintable(QString::number(page.PageHeight)));
        // The page size has been checked by now; only the cell checks below depend on the font, so
        // a machine without it skips just those.
        if (QFontInfo(printerFont()).family() != "IPAGothic")
            QSKIP("the cell was measured with IPAGothic");
        for (int points = 6; points <= 36; ++points) {
            const PrinterMetrics cell = listingPageMetrics(style, points);
            const PrinterMetrics real = measurePage(printer, points);
            QVERIFY2(std::abs(cell.CharWidth - real.CharWidth) <= 1,
                     qPrintable(QString::number(points)));
            QVERIFY2(std::abs(cell.CharHeight - real.CharHeight) <= 1,
                     qPrintable(QString::number(points)));
            // A line folded to the page's columns stays on it in the real font.
            const double advance =
                QFontMetricsF(printerFont(points), &printer).horizontalAdvance(QLatin1Char('@')) *
                1440.0 / printer.resolution();
            // The tolerance of 1 above is for a single cell and could add up along a line. Upright
            // A4 is 537 pt or 10740 twips wide: at 9 pt, 119 columns of 90 twips take 10710 and
            // fit, but with a real advance of 91 they would take 10829 and run off the page.
            QVERIFY(cell.PageWidth / cell.CharWidth * advance <= cell.PageWidth);
        }
    }

    void pagesSitOnTheirPaper_data()
    {
        QTest::addColumn<ListingStyle>("style");
        QTest::addColumn<int>("fontPoints");
        QTest::addColumn<QString>("size");      // pdfinfo's, points
        QTest::addColumn<int>("sheets");        // of three pages
        QTest::addColumn<double>("width");      // of ten "@", points
        QTest::addColumn<QPointF>("first");     // where the first page's text starts
        QTest::addColumn<double>("secondLeft"); // where the second page's starts
        // 29 pt in from every edge; 4.5 pt a cell at 9 pt.
        QTest::newRow("a4") << styleOf(PaperSize::A4, false, false) << 9 << "595 x 842" << 3 << 45.0
                            << QPointF(29, 29) << 29.0;
        // A cell is half the font size wide, so at 12 pt ten of them take 60 pt.
        QTest::newRow("a4 landscape 12 pt") << styleOf(PaperSize::A4, true, false) << 12
                                            << "842 x 595" << 3 << 60.0 << QPointF(29, 29) << 29.0;
        QTest::newRow("letter") << styleOf(PaperSize::Letter, false, false) << 9 << "612 x 792" << 3
                                << 45.0 << QPointF(29, 29) << 29.0;
        // Two upright A4 pages of 537 x 784 pt at 537 / 784 on the 784 x 537 pt printable
        // landscape sheet: 367.8 pt wide each, 29 pt apart, 9.7 pt in from either side.
        QTest::newRow("a4 two-up") << styleOf(PaperSize::A4, false, true) << 9 << "842 x 595" << 2
                                   << 45.0 * 537 / 784 << QPointF(38.7, 29) << 435.5;
    }
    void pagesSitOnTheirPaper()
    {
        QFETCH(ListingStyle, style);
        QFETCH(int, fontPoints);
        QFETCH(QString, size);
        QFETCH(int, sheets);
        QFETCH(double, width);
        QFETCH(QPointF, first);
        QFETCH(double, secondLeft);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("pages.pdf");
        QVERIFY(writePdf(pdf, style, fontPoints,
                         {{{0, "@@@@@@@@@@", {}}}, {{0, "second", {}}}, {{0, "third", {}}}}));
        // pdfinfo goes on after the two numbers with the unit, so only the start is compared.
        QVERIFY2(pdfInfo(pdf, "Page size").startsWith(size), qPrintable(pdfInfo(pdf, "Page size")));
        QCOMPARE(pdfInfo(pdf, "Pages").toInt(), sheets);
        const auto words = wordsOf(pdf);
        const Word *at = findWord(words, "@@@@@@@@@@");
        const Word *second = findWord(words, "second");
        QVERIFY(at && second);
        QCOMPARE(at->sheet, 0);
        // Two-up sets the first two pages side by side on sheet 0 and leaves the third to sheet 1:
        // three pages, two sheets.
        QCOMPARE(second->sheet, style.twoUp ? 0 : 1);
        // Measured over ten cells, 0.2 pt allows an error of only 0.02 pt a cell.
        QVERIFY2(std::abs(at->box.width() - width) < 0.2,
                 qPrintable(QString::number(at->box.width())));
        QVERIFY2(std::abs(at->box.left() - first.x()) < 0.2,
                 qPrintable(QString::number(at->box.left())));
        // The box starts at the line's top, give or take the font's leading.
        QVERIFY2(at->box.top() >= first.y() - 0.5 && at->box.top() < first.y() + 1.5,
                 qPrintable(QString::number(at->box.top())));
        // For two-up the second page starts after the side gap, the first page and the gap between
        // them: 38.7 + 367.8 + 29 = 435.5 pt.
        QVERIFY2(std::abs(second->box.left() - secondLeft) < 0.2,
                 qPrintable(QString::number(second->box.left())));
    }

    void inksColourTheirRunsAndKeepTheColumns_data()
    {
        QTest::addColumn<int>("colour");
        QTest::newRow("always") << int(ListingColour::Always);
        QTest::newRow("mono") << int(ListingColour::Mono);
        QTest::newRow("never") << int(ListingColour::Never);
    }
    void inksColourTheirRunsAndKeepTheColumns()
    {
        QFETCH(int, colour);
        const auto mode = ListingColour(colour);
        // Byte offsets into UTF-8: 日本 takes six bytes, so a run after it that were
        // counted in characters would land four columns early.
        const std::string code = "If x Then s = \"\xe6\x97\xa5\xe6\x9c\xac\" ' \xe6\xb3\xa8";
        // The string run covers bytes 14 to 21, two quotes and two characters of three bytes each;
        // the comment run starts at 23, after the space. The last run is out of order on purpose
        // of the data: it covers the space at byte 9, so the runs handed over are not sorted.
        const std::vector<InkRun> runs{{0, 2, Ink::Keyword},
                                       {5, 4, Ink::Keyword},
                                       {14, 8, Ink::String},
                                       {23, 5, Ink::Comment},
                                       {9, 1, Ink::Plain}};
        QTemporaryDir dir;
        const QString inked = dir.filePath("inked.pdf");
        const QString plain = dir.filePath("plain.pdf");
        const ListingStyle style = styleOf(PaperSize::A4, false, false, mode);
        QVERIFY(writePdf(inked, style, 9, {{{0, code, runs}, {400, "42", {{0, 2, Ink::Number}}}}}));
        QVERIFY(writePdf(plain, style, 9, {{{0, code, {}}, {400, "42", {}}}}));

        // The grid: every word where the plain line has it.
        const auto inkedWords = wordsOf(inked);
        const auto plainWords = wordsOf(plain);
        // Equal counts keep the index into plainWords in range below, since a failed QCOMPARE
        // leaves the test.
        QCOMPARE(inkedWords.size(), plainWords.size());
        for (std::size_t i = 0; i < inkedWords.size(); ++i) {
            QCOMPARE(inkedWords[i].text, plainWords[i].text);
            QVERIFY2(std::abs(inkedWords[i].box.left() - plainWords[i].box.left()) < 0.05,
                     qPrintable(inkedWords[i].text));
        }

        // render and inkIn must get the same value, or the word boxes would fall on the wrong
        // pixels.
        constexpr int dpi = 150;
        const QImage page = render(inked, dpi);
        QVERIFY(!page.isNull());
        const std::vector<Ink> inks{Ink::Plain, Ink::Keyword, Ink::String, Ink::Comment,
                                    Ink::Number};
        const std::vector<std::pair<QString, Ink>> expect{
            {"If", Ink::Keyword}, {"x", Ink::Plain},         {"Then", Ink::Keyword},
            {"=", Ink::Plain},    {"\"日本\"", Ink::String}, {"'", Ink::Comment},
            {"注", Ink::Comment}, {"42", Ink::Number}};
        // The comment is one run but two words to pdftotext, which splits at the space, so both
        // parts are looked up.
        for (const auto &[text, ink] : expect) {
            const Word *w = findWord(inkedWords, text);
            QVERIFY2(w, qPrintable(text));
            const QColor seen = inkIn(page, w->box, dpi);
            QVERIFY2(seen.isValid(), qPrintable(text));
            // Only Always may show colour; in the other two modes every word has to come out grey.
            const Ink want = mode == ListingColour::Always ? ink : Ink::Plain;
            QVERIFY2(inkOf(seen, inks) == want, qPrintable(text + " " + seen.name()));
        }

        // Mono marks keywords bold: more ink than the plain page; Never draws the same.
        const int inkedDark = darkPixels(page);
        const int plainDark = darkPixels(render(plain, dpi));
        if (mode == ListingColour::Mono)
            QVERIFY2(inkedDark > plainDark * 1.05, qPrintable(QString::number(inkedDark)));
        // Same text, same style and same dpi: with the inks ignored, the two pages must match to
        // the pixel count.
        if (mode == ListingColour::Never)
            QCOMPARE(inkedDark, plainDark);
    }

    void titleAndBookmarks_data()
    {
        QTest::addColumn<bool>("twoUp");
        QTest::addColumn<QStringList>("outline"); // title, page (1 for the first), depth
        QTest::newRow("one page a sheet")
            << false << QStringList{"Declarations 1 0", "a.bas 1 0", "Sub1 1 1",
                                    "Sub2 2 1",         "b.frm 3 0", "Form_Load 3 1"};
        // A bookmark's page is the sheet it lands on: Sub2, on the second page, moves to sheet 1,
        // and b.frm, on the third, to sheet 2.
        QTest::newRow("two-up") << true
                                << QStringList{"Declarations 1 0", "a.bas 1 0", "Sub1 1 1",
                                               "Sub2 1 1",         "b.frm 2 0", "Form_Load 2 1"};
    }
    void titleAndBookmarks()
    {
        QFETCH(bool, twoUp);
        QFETCH(QStringList, outline);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("outline.pdf");
        // A section before any member stays at the top.
        QVERIFY(writePdf(pdf, styleOf(PaperSize::A4, false, twoUp), 9,
                         {{{0, "one", {}}}, {{0, "two", {}}}, {{0, "three", {}}}},
                         {{{"Declarations", 1}, {"a.bas", 0}, {"Sub1", 1}},
                          {{"Sub2", 1}},
                          {{"b.frm", 0}, {"Form_Load", 1}}},
                         "販売管理.vbp"));
        QCOMPARE(pdfInfo(pdf, "Title"), QString("販売管理.vbp"));
        const QString xml = test::programOutput("pdftohtml", {"-xml", "-i", "-stdout", "-q", pdf});
        // <outline> opens a level, <item page="n">title</item> is an entry.
        static const QRegularExpression tag(
            "<outline>|</outline>|<item page=\"(\\d+)\">([^<]*)</item>");
        QStringList seen;
        // The outermost level brings it to 0. An entry a.bas followed by a nested level with Sub1
        // reads as "a.bas 1 0", then "Sub1 1 1".
        int depth = -1;
        for (auto it = tag.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0) == "<outline>")
                ++depth;
            else if (m.captured(0) == "</outline>")
                --depth;
            else
                seen << QString("%1 %2 %3").arg(m.captured(2), m.captured(1)).arg(depth);
        }
        // Comparing the whole list checks the order of the entries too, and that there are no
        // extra ones.
        QCOMPARE(seen, outline);
    }

    void everyCharacterKeepsItsColumn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("ascii") << "If x Then" << QStringList{"If", "x", "Then"}
                               << QList<int>{0, 3, 5};
        // The quote opens at column 4, 日 takes 5 and 6, 本 takes 7 and 8, and the closing quote 9,
        // so "&" stands at 11 and "t" at 13.
        QTest::newRow("double width") << "s = \"日本\" & t"
                                      << QStringList{"s", "=", "\"日本\"", "&", "t"}
                                      << QList<int>{0, 2, 4, 11, 13};
        // Qt's PDF maps no glyph back to a character past U+FFFF: pdftotext reads no 𠀋.
        QTest::newRow("two UTF-16 units") << "a 𠀋 b" << QStringList{"a", "b"}
                                          << QList<int>{0, 5};
        // These kana take one cell each, though three bytes each in UTF-8: "=" stands at column 3.
        QTest::newRow("half-width kana") << "ｱｲ = 1" << QStringList{"ｱｲ", "=", "1"}
                                         << QList<int>{0, 3, 5};
        QTest::newRow("quotes in a row") << "x = \"\"\"\" ' c"
                                         << QStringList{"x", "=", "\"\"\"\"", "'", "c"}
                                         << QList<int>{0, 2, 4, 9, 11};
    }
    void everyCharacterKeepsItsColumn()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QFETCH(QList<int>, columns);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("columns.pdf");
        const std::string utf8 = line.toStdString();
        // One run over the whole line, its length counted in bytes like every run's.
        const InkRun all{0, static_cast<std::uint32_t>(utf8.size()), Ink::Keyword};
        // Inked and plain alike: either may take its own way through the surface.
        QVERIFY(writePdf(pdf, styleOf(PaperSize::A4, false, false), 9,
                         {{{0, "@@@@@@@@@@", {}}, {300, utf8, {}}, {600, utf8, {all}}}}));
        const auto found = wordsOf(pdf);
        QVERIFY(!found.empty() && found.front().text == "@@@@@@@@@@");
        // The line of "@" is the ruler: the left edge and the cell are taken from the page itself,
        // so the check needs no fixed margin or cell width.
        const double left = found.front().box.left();
        const double cell = found.front().box.width() / 10;
        // The ruler, then the words of the plain line, then the same words of the inked one. The
        // loop takes them in that order, and k starts again at 0 for the second line.
        QCOMPARE(found.size(), std::size_t(1 + 2 * words.size()));
        for (qsizetype i = 0; i < 2 * words.size(); ++i) {
            const Word &w = found[std::size_t(1 + i)];
            const qsizetype k = i % words.size();
            QCOMPARE(w.text, words[k]);
            // The third of a cell allowed below is 1.5 pt at 9 pt, so a word that is off by even
            // one column fails.
            const double want = left + columns[k] * cell;
            // A quote sits centred in its cell, in a font of its own.
            QVERIFY2(std::abs(w.box.left() - want) < cell / 3,
                     qPrintable(QString("%1 at %2, not %3").arg(w.text).arg(w.box.left()).arg(want)));
        }
    }

    // A surface given no marks must write no outline at all, not an empty one. The default style
    // is used here, with one page on one sheet.
    void noMarksNoTitleLeavesQtsFile()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("bare.pdf");
        QVERIFY(writePdf(pdf, {}, 9, {{{0, "text", {}}}}));
        const QString xml = test::programOutput("pdftohtml", {"-xml", "-i", "-stdout", "-q", pdf});
        QVERIFY(!xml.contains("<outline>"));
        QCOMPARE(pdfInfo(pdf, "Pages").toInt(), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included here, after the
// class it refers to.
QTEST_MAIN(TestPrintSurface)
#include "tst_printsurface.moc"
