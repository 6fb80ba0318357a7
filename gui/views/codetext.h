#pragma once
// The code view's text box: a read-only plain text box with the file's line numbers in a
// gutter and the line under the cursor lightly marked. Still a QPlainTextEdit, so the Edit
// menu and the find dialog work on it as on any text box.

#include <QPlainTextEdit>

namespace tovrik {

struct CodeColours;

class CodeText : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CodeText(QWidget *parent = nullptr);

    /// The file's number of the first line shown; 0 when the text is not the file's lines,
    /// which then go unnumbered.
    void setFirstLine(int line);
    int firstLine() const { return m_firstLine; }
    void setLineNumbersShown(bool shown);
    bool lineNumbersShown() const { return m_numbersShown; }
    void setColours(const CodeColours &colours);

    /// The number the gutter shows beside block: the file's line number.
    int fileLineOf(int block) const { return m_firstLine + block; }
    /// The file's line number under the cursor, or 0 when lines are not numbered.
    int currentFileLine() const;
    /// Puts the caret at the start of the file's line, in the middle of the view. False, and
    /// nothing moves, when the line is not shown here.
    bool goToFileLine(int line);
    /// The first and last file line shown (first > last when none are).
    int lastFileLine() const { return m_firstLine + numberedLines() - 1; }

    int gutterWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class Gutter;
    void paintGutter(QPaintEvent *event);
    void updateGutterWidth();
    void markCurrentLine();
    /// The blocks that are lines of the file: the empty one after the last line end is not.
    int numberedLines() const;

    QWidget *m_gutter;
    int m_firstLine = 0;
    bool m_numbersShown = true;
    QColor m_currentLine;
    QColor m_gutterText;
    QColor m_gutterBackground;
};

} // namespace tovrik
