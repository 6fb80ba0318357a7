/*
 * Extends the plain text box with a gutter of file line numbers and a marked current line. The
 * text box holds all the state and does the drawing; the gutter is a thin child widget that hands
 * its paint events back. Numbers come from m_firstLine plus the block number, and a first line of
 * 0 hides the gutter. Signals of the base class keep the gutter's width and scrolling, the marked
 * line and the order of colouring in step with the view.
 */
#include "gui/views/codetext.h"

#include "gui/views/vbhighlighter.h"

#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace tovrik {

// Painting is passed back to the text box because the geometry of the blocks is open only to
// QPlainTextEdit and its subclasses.
class Gutter : public QWidget
{
public:
    explicit Gutter(CodeText *text) : QWidget(text), m_text(text)
    {
        setObjectName("Gutter");
    }
    QSize sizeHint() const override { return {m_text->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_text->paintGutter(event); }

private:
    CodeText *m_text;
};

CodeText::CodeText(QWidget *parent) : QPlainTextEdit(parent), m_gutter(new Gutter(this))
{
    setColours(codeColours(false));
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        // A vertical scroll shifts the pixels already painted, so only the strip uncovered is
        // drawn anew.
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { markCurrentLine(); });
    // A long text is coloured in slices from its start: the lines shown go first.
    connect(this, &QPlainTextEdit::updateRequest, this, [this] {
        // The highlighter is looked up as a child of the document, so the box also works without
        // one. The two extra lines cover those cut off at the top and bottom.
        auto *colour = document()->findChild<VbHighlighter *>();
        if (colour && !colour->settled())
            colour->colourFirst(firstVisibleBlock(),
                                viewport()->height() / std::max(fontMetrics().height(), 1) + 2);
    });
    updateGutterWidth();
    markCurrentLine();
}

void CodeText::setFirstLine(int line)
{
    // A negative number is treated like 0, that is, as text without file lines.
    m_firstLine = std::max(line, 0);
    updateGutterWidth();
    m_gutter->update();
}

void CodeText::setLineNumbersShown(bool shown)
{
    m_numbersShown = shown;
    updateGutterWidth();
}

void CodeText::setColours(const CodeColours &colours)
{
    m_currentLine = colours.currentLine;
    m_gutterText = colours.gutterText;
    m_gutterBackground = colours.gutterBackground;
    markCurrentLine();
    m_gutter->update();
}

int CodeText::currentFileLine() const
{
    return m_firstLine > 0 ? fileLineOf(textCursor().blockNumber()) : 0;
}

bool CodeText::goToFileLine(int line)
{
    if (m_firstLine <= 0 || line < m_firstLine || line > lastFileLine())
        return false;
    QTextCursor cursor(document()->findBlockByNumber(line - m_firstLine));
    setTextCursor(cursor);
    centerCursor();
    return true;
}

int CodeText::numberedLines() const
{
    const int n = blockCount();
    // A block's length includes its separator, so an empty block has length 1. A text of two
    // lines, each with a line end, has three blocks and counts as 2. A lone empty block still
    // counts as one line.
    return n > 1 && document()->lastBlock().length() <= 1 ? n - 1 : n;
}

int CodeText::gutterWidth() const
{
    if (!m_numbersShown || m_firstLine <= 0)
        return 0;
    const int digits = static_cast<int>(QString::number(lastFileLine()).size());
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    // Room for at least three digits keeps the text from shifting between short sections. With
    // 1250 as last line this is five digit widths plus 4 pixels.
    return digit * (std::max(digits, 3) + 1) + 4;
}

void CodeText::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    m_gutter->setGeometry(r.left(), r.top(), gutterWidth(), r.height());
}

void CodeText::updateGutterWidth()
{
    const int w = gutterWidth();
    // The margin moves the text aside; the gutter is then laid over the space this frees.
    setViewportMargins(w, 0, 0, 0);
    const QRect r = contentsRect();
    m_gutter->setGeometry(r.left(), r.top(), w, r.height());
    m_gutter->setVisible(w > 0);
}

void CodeText::markCurrentLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(m_currentLine);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // Without a selection the format marks just the caret's line, across the full width, however
    // much text is selected.
    line.cursor.clearSelection();
    setExtraSelections({line});
}

void CodeText::paintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), m_gutterBackground);
    const int current = textCursor().blockNumber();
    const int right = m_gutter->width() - fontMetrics().horizontalAdvance(QLatin1Char('9')) / 2;
    QTextBlock block = firstVisibleBlock();
    // The top is tracked in viewport coordinates, which match the gutter's since both start at the
    // same height.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        // The empty block behind the last line end gets no number.
        if (block.blockNumber() >= numberedLines())
            break;
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(block.blockNumber() == current ? palette().color(QPalette::Text)
                                                          : m_gutterText);
            painter.drawText(0, top, right, fontMetrics().height(), Qt::AlignRight,
                             QString::number(fileLineOf(block.blockNumber())));
        }
        block = block.next();
        top = bottom;
    }
}

} // namespace tovrik
