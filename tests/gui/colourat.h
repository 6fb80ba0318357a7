#pragma once
// The colour the highlighter painted at a place of a text box's document.

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace tovrik::test {

/// The foreground at position of block line, or an invalid colour where nothing is painted.
inline QColor colourAt(const QTextDocument &document, int line, int position)
{
    const QTextBlock block = document.findBlockByNumber(line);
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        if (position >= r.start && position < r.start + r.length)
            return r.format.foreground().color();
    }
    return {};
}

} // namespace tovrik::test
