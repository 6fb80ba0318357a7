/*
 * Checks the colours a highlighter gives to Visual Basic text by setting a text, then reading back
 * the colour at a line and position, both counted from zero. Expected values come from
 * codeColours, so the tests hold to kinds of text and not to fixed colours. The first tests cover
 * single pieces, the dark set and edits. The last two cover long texts, where part of the
 * colouring is left for the event loop; there the checks made before events run must stay ahead of
 * those that wait.
 */
#include "gui/views/codetext.h"
#include "gui/views/vbhighlighter.h"
#include "tests/gui/colourat.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace tovrik;

namespace {

QColor colourAt(const QPlainTextEdit &edit, int line, int position)
{
    return test::colourAt(*edit.document(), line, position);
}

// The edit is declared first, so its document exists when the highlighter is built on it. The text
// is set last, and so reaches a highlighter that is already attached and has its colour set
// chosen.
struct Painted
{
    QPlainTextEdit edit;
    VbHighlighter *colour;
    explicit Painted(const QString &text, bool dark = false)
        : colour(new VbHighlighter(edit.document()))
    {
        colour->setDark(dark);
        edit.setPlainText(text);
    }
};

} // namespace

class TestVbHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void piecesTakeTheirColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("kind");
        QTest::newRow("keyword") << "Dim a As Long" << 0 << 0 << "keyword";
        QTest::newRow("second keyword") << "Dim a As Long" << 0 << 6 << "keyword";
        // An empty kind stands for text that is given no colour.
        QTest::newRow("identifier") << "Dim a As Long" << 0 << 4 << "";
        QTest::newRow("comment") << "x = 1 ' note" << 0 << 8 << "comment";
        // Position 16 is the m of Dim: neither the colon nor the keyword after it ends a Rem
        // comment.
        QTest::newRow("rem") << "Rem old code: Dim b" << 0 << 16 << "comment";
        // Position 5 is the D of Dim, which stays part of the string though it spells a keyword.
        QTest::newRow("string") << "s = \"Dim\"" << 0 << 5 << "string";
        QTest::newRow("number") << "n = &H1F" << 0 << 5 << "number";
        QTest::newRow("if line") << "#If Win32 Then" << 0 << 5 << "preprocessor";
        QTest::newRow("attribute") << "Attribute VB_Name = \"M\"" << 0 << 12 << "attribute";
        // The comment goes on past the underscore into the next line.
        QTest::newRow("continued comment") << "' one _\nDim c" << 1 << 0 << "comment";
        // Past a character beyond ASCII the positions are the text box's, not bytes.
        QTest::newRow("after japanese") << "s = \"日本\" ' 注釈" << 0 << 10 << "comment";
        // Position 6 is the second Japanese character. The row above looks at 10, the blank after
        // the apostrophe; counted in UTF-8 bytes, 10 would still lie inside the string.
        QTest::newRow("japanese string") << "s = \"日本\" ' 注釈" << 0 << 6 << "string";
    }
    void piecesTakeTheirColours()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, position);
        QFETCH(QString, kind);
        Painted p(text);
        const CodeColours &c = codeColours(false);
        const QHash<QString, QColor> colours{
            {"keyword", c.keyword},       {"comment", c.comment},
            {"string", c.string},         {"number", c.number},
            {"preprocessor", c.preprocessor}, {"attribute", c.attribute}};
        // An empty kind is not in the hash, so value() returns an invalid QColor, which is
        // compared with the colour of plain text.
        QCOMPARE(colourAt(p.edit, line, position), colours.value(kind));
    }

    void darkPicksTheDarkColours()
    {
        Painted p("Dim a ' c", true);
        QCOMPARE(colourAt(p.edit, 0, 0), codeColours(true).keyword);
        QCOMPARE(colourAt(p.edit, 0, 7), codeColours(true).comment);
        // If both sets had the same keyword colour, the other checks here would prove nothing.
        QVERIFY(codeColours(true).keyword != codeColours(false).keyword);
        // The text is not set again: switching must recolour what is already there, before any
        // event is processed.
        p.colour->setDark(false);
        QCOMPARE(colourAt(p.edit, 0, 0), codeColours(false).keyword);
    }

    void paletteLightnessTellsDark()
    {
        QPalette light;
        light.setColor(QPalette::Base, Qt::white);
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        QVERIFY(!isDarkPalette(light));
        QVERIFY(isDarkPalette(dark));
    }

    void objectSummaryIsOnePiece()
    {
        Painted p("VB.Form Form1\n VB.CommandButton Command1(0)");
        // Set after the text, so the existing lines have to be coloured anew. Position 4 of the
        // second line is the C of CommandButton.
        p.colour->setWholeObjectDefinition(true);
        QCOMPARE(colourAt(p.edit, 1, 4), codeColours(false).objectDefinition);
    }

    void aChangedLineColoursWhatFollows()
    {
        Painted p("x = 1\nDim a");
        QCOMPARE(colourAt(p.edit, 1, 0), codeColours(false).keyword);
        QTextCursor c(p.edit.document()->findBlockByNumber(0));
        c.movePosition(QTextCursor::EndOfBlock);
        // The first line becomes x = 1 ' _ and the second, whose own text has not changed, must
        // turn from keyword to comment.
        c.insertText(" ' _"); // now a comment continued into line 2
        QCOMPARE(colourAt(p.edit, 1, 0), codeColours(false).comment);
    }

    void aLongTextColoursTheRestBetweenEvents()
    {
        QString text;
        // Three times the number of lines coloured at once, so two thirds are left for later. The
        // final newline adds an empty block, which is why the last line with text is kEagerBlocks
        // * 3 - 1.
        for (int i = 0; i < VbHighlighter::kEagerBlocks * 3; ++i)
            text += "Dim a ' c\n";
        Painted p(text);
        const int last = VbHighlighter::kEagerBlocks * 3 - 1;
        QCOMPARE(colourAt(p.edit, 0, 0), codeColours(false).keyword);
        QCOMPARE(colourAt(p.edit, VbHighlighter::kEagerBlocks - 1, 7), codeColours(false).comment);
        // This and the next check must come before events run; the QTRY_VERIFY after them is what
        // lets the remaining lines be coloured.
        QVERIFY(!p.colour->settled());
        QCOMPARE(colourAt(p.edit, last, 0), QColor());
        QTRY_VERIFY(p.colour->settled());
        QCOMPARE(colourAt(p.edit, last, 0), codeColours(false).keyword);
        // The state still ran through every line at once: a continued comment reaches on.
        QCOMPARE(colourAt(p.edit, last, 7), codeColours(false).comment);
    }

    void theLinesScrolledToAreColouredFirst()
    {
        QString text;
        for (int i = 0; i < 30000; ++i)
            text += "Dim a\n";
        CodeText edit;
        edit.resize(600, 400);
        edit.setFirstLine(1);
        auto *colour = new VbHighlighter(edit.document());
        edit.show();
        edit.setPlainText(text);
        QCOMPARE(colourAt(edit, 29000, 0), QColor());
        QVERIFY(edit.goToFileLine(29001));
        // A single pass is enough only if the lines in view come before the thousands above them.
        QCoreApplication::processEvents(); // one slice
        QCOMPARE(colourAt(edit, 29000, 0), codeColours(false).keyword);
        QTRY_VERIFY(colour->settled());
    }
};

QTEST_MAIN(TestVbHighlighter)
#include "tst_vbhighlighter.moc"
