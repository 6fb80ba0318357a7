#pragma once
// Colour for the code view: the core's VB tokenizer says what each piece of a line is, this
// only paints it. A block's state carries the tokenizer's state into the next line, so an
// edit or a first paint colours no more lines than the change reaches. A long text gets its
// first lines coloured at once and the rest in short slices between events, so a 40,000-line
// section shows without a wait; every line's state is still read at once.

#include "core/vb/tokenizer.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTimer>

#include <array>
#include <vector>

class QPalette;

namespace tovrik {

/// The colours of the code view: one set for light desktops, one for dark.
struct CodeColours
{
    QColor keyword;
    QColor comment;
    QColor string;
    QColor number;
    QColor preprocessor;
    QColor attribute;
    QColor objectDefinition;
    QColor currentLine; ///< the background of the line under the cursor
    QColor gutterText;
    QColor gutterBackground;
};

const CodeColours &codeColours(bool dark);
/// True when palette draws text boxes dark, so the dark colours are the readable ones.
bool isDarkPalette(const QPalette &palette);

class VbHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit VbHighlighter(QTextDocument *document);

    /// Every line as the object definition: the summary of a form's controls.
    void setWholeObjectDefinition(bool on);
    /// The dark colours or the light ones; colours again when that changes.
    void setDark(bool dark);
    bool dark() const { return m_dark; }

    /// Lines coloured as soon as the text changes; those after them follow in slices.
    static constexpr int kEagerBlocks = 400;
    /// False while lines past the first ones still wait for their colour.
    bool settled() const { return m_pendingFrom < 0; }
    /// Puts count blocks from first ahead of the other waiting ones: what the view shows.
    void colourFirst(const QTextBlock &first, int count);

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Run
    {
        int from = 0;
        int length = 0;
        const QTextCharFormat *format = nullptr;
    };

    void makeFormats();
    /// Tokenizes one line into m_runs, the pieces to colour; the state after it.
    TokenState readLine(const QString &text, const TokenState &before);
    /// Colours a block the pass left waiting, from the state its previous block holds.
    void colourWaiting(QTextBlock block);
    void colourSlice();

    bool m_wholeObjectDefinition = false;
    bool m_dark = false;
    std::array<QTextCharFormat, 10> m_formats; ///< by TokenKind
    QTextCharFormat m_objectFormat;
    std::vector<Token> m_tokens;
    std::vector<int> m_positions;
    std::vector<Run> m_runs;
    int m_eager = 0;        ///< lines this pass may still colour at once
    bool m_passOpen = false; ///< a pass (setPlainText, rehighlight) is under way
    int m_pendingFrom = -1; ///< the first block still waiting, -1 for none
    int m_wantedFrom = -1;  ///< the blocks the view shows, coloured by the next slice first
    int m_wantedCount = 0;
    QTimer m_slices;
};

} // namespace tovrik
