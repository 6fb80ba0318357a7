#pragma once
// Colour for the code view: the core's VB tokenizer says what each piece of a line is, this
// only paints it. A block's state carries the tokenizer's state into the next line, so an
// edit or a first paint colours no more lines than the change reaches.

#include "core/vb/tokenizer.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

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

protected:
    void highlightBlock(const QString &text) override;

private:
    void makeFormats();

    bool m_wholeObjectDefinition = false;
    bool m_dark = false;
    std::array<QTextCharFormat, 10> m_formats; ///< by TokenKind
    QTextCharFormat m_objectFormat;
    std::vector<Token> m_tokens;
    std::vector<int> m_positions;
};

} // namespace tovrik
