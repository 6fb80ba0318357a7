#include "gui/views/vbhighlighter.h"

#include "core/text/encoding.h"

#include <QElapsedTimer>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace tovrik {

namespace {

// A block state of -1 is Qt's "not coloured yet"; ours are never negative.
int packState(const TokenState &s)
{
    return static_cast<int>(s.continued) | (s.objectHead ? 1 << 3 : 0) |
           (s.objectLine ? 1 << 4 : 0) | (static_cast<int>(s.objectDepth) << 5);
}

TokenState unpackState(int packed)
{
    TokenState s;
    s.continued = static_cast<TokenState::Continued>(packed & 7);
    s.objectHead = (packed & (1 << 3)) != 0;
    s.objectLine = (packed & (1 << 4)) != 0;
    s.objectDepth = static_cast<std::uint16_t>((packed >> 5) & 0xFFFF);
    return s;
}

// The text box holds Unicode: the tokenizer reads its UTF-8, where no byte of a character
// past ASCII is ever an ASCII byte, as in every page a VB file is written in.
std::size_t utf8CharBytes(std::string_view s, std::size_t i)
{
    return charBytesAt(Encoding::Utf8, s, i);
}

std::size_t kindIndex(TokenKind kind)
{
    return static_cast<std::size_t>(kind);
}

} // namespace

const CodeColours &codeColours(bool dark)
{
    static const CodeColours light{
        QColor(0x00, 0x00, 0xA0), QColor(0x00, 0x80, 0x00), QColor(0xA3, 0x15, 0x15),
        QColor(0x09, 0x86, 0x58), QColor(0x80, 0x40, 0x00), QColor(0x60, 0x60, 0x60),
        QColor(0x70, 0x00, 0x90), QColor(0xEE, 0xF3, 0xFF), QColor(0x80, 0x80, 0x80),
        QColor(0xF0, 0xF0, 0xF0)};
    static const CodeColours night{
        QColor(0x7C, 0xB7, 0xFF), QColor(0x6A, 0xB0, 0x5A), QColor(0xE6, 0x9A, 0x70),
        QColor(0xB5, 0xD6, 0x8F), QColor(0xD7, 0xA8, 0x5C), QColor(0xA0, 0xA0, 0xA0),
        QColor(0xD0, 0x9C, 0xF0), QColor(0x2A, 0x2E, 0x38), QColor(0x80, 0x86, 0x90),
        QColor(0x24, 0x26, 0x2B)};
    return dark ? night : light;
}

bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

VbHighlighter::VbHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    makeFormats();
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, [this] { colourSlice(); });
}

void VbHighlighter::colourFirst(const QTextBlock &first, int count)
{
    if (m_pendingFrom < 0 || !first.isValid())
        return;
    // From the event loop, as the slices are: never inside a pass of the text's own.
    m_wantedFrom = first.blockNumber();
    m_wantedCount = count;
    m_slices.start();
}

void VbHighlighter::colourWaiting(QTextBlock block)
{
    const int previous = block.previous().isValid() ? block.previous().userState() : -1;
    readLine(block.text(), previous < 0 ? initialTokenState(false) : unpackState(previous));
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(static_cast<qsizetype>(m_runs.size()));
    for (const Run &r : m_runs)
        ranges.append({r.from, r.length, *r.format});
    block.layout()->setFormats(ranges);
}

void VbHighlighter::colourSlice()
{
    QTextDocument *doc = document();
    QTextBlock b = doc && m_pendingFrom >= 0 ? doc->findBlockByNumber(m_pendingFrom) : QTextBlock();
    if (m_wantedFrom >= 0 && b.isValid()) {
        QTextBlock w = doc->findBlockByNumber(m_wantedFrom);
        const int from = w.position();
        int to = from;
        for (int i = 0; i < m_wantedCount && w.isValid(); ++i, w = w.next()) {
            // Those before the first waiting one have their colour already.
            if (w.blockNumber() >= m_pendingFrom)
                colourWaiting(w);
            to = w.position() + w.length();
        }
        if (to > from)
            doc->markContentsDirty(from, to - from);
    }
    m_wantedFrom = -1;
    // Short enough that a key press or a scroll waits for no slice. Each line's state is
    // already the block's: the formats go straight to the layout, which is told once per run
    // of lines, and the highlighter's own pass is not run again.
    QElapsedTimer clock;
    clock.start();
    while (b.isValid() && clock.elapsed() < 8) {
        const int from = b.position();
        int to = from;
        for (int i = 0; i < 256 && b.isValid(); ++i, b = b.next()) {
            colourWaiting(b);
            to = b.position() + b.length();
        }
        doc->markContentsDirty(from, to - from);
    }
    m_pendingFrom = b.isValid() ? b.blockNumber() : -1;
    if (m_pendingFrom < 0)
        m_slices.stop();
}

void VbHighlighter::setWholeObjectDefinition(bool on)
{
    if (m_wholeObjectDefinition == on)
        return;
    m_wholeObjectDefinition = on;
    rehighlight();
}

void VbHighlighter::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    makeFormats();
    rehighlight();
}

void VbHighlighter::makeFormats()
{
    const CodeColours &c = codeColours(m_dark);
    for (QTextCharFormat &f : m_formats)
        f = QTextCharFormat();
    m_formats[kindIndex(TokenKind::Keyword)].setForeground(c.keyword);
    m_formats[kindIndex(TokenKind::Comment)].setForeground(c.comment);
    m_formats[kindIndex(TokenKind::String)].setForeground(c.string);
    m_formats[kindIndex(TokenKind::Number)].setForeground(c.number);
    m_formats[kindIndex(TokenKind::Preprocessor)].setForeground(c.preprocessor);
    m_formats[kindIndex(TokenKind::Attribute)].setForeground(c.attribute);
    m_objectFormat = QTextCharFormat();
    m_objectFormat.setForeground(c.objectDefinition);
}

TokenState VbHighlighter::readLine(const QString &text, const TokenState &before)
{
    m_runs.clear();
    if (m_wholeObjectDefinition) {
        m_runs.push_back({0, static_cast<int>(text.size()), &m_objectFormat});
        return before;
    }
    const QByteArray utf8 = text.toUtf8();
    const std::string_view line(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    m_tokens.clear();
    const TokenState after = tokenizeLine(line, before, m_tokens, utf8CharBytes);

    // Byte offsets to positions in text; the same when the line is ASCII.
    const bool ascii = utf8.size() == text.size();
    if (!ascii) {
        m_positions.assign(line.size() + 1, 0);
        int at = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line[i]);
            m_positions[i] = at;
            if ((b & 0xC0) != 0x80)
                at += b >= 0xF0 ? 2 : 1; // past the BMP: a surrogate pair
        }
        m_positions[line.size()] = static_cast<int>(text.size());
    }
    const auto position = [&](std::size_t byte) {
        return ascii ? static_cast<int>(byte) : m_positions[byte];
    };
    for (const Token &t : m_tokens) {
        const QTextCharFormat *f = &m_formats[kindIndex(t.kind)];
        if (after.objectLine && t.kind != TokenKind::String && t.kind != TokenKind::Comment)
            f = &m_objectFormat;
        if (!f->hasProperty(QTextFormat::ForegroundBrush))
            continue;
        const int from = position(t.begin);
        m_runs.push_back({from, position(t.begin + t.length) - from, f});
    }
    return after;
}

void VbHighlighter::highlightBlock(const QString &text)
{
    const int previous = previousBlockState();
    const TokenState before = previous < 0 ? initialTokenState(false) : unpackState(previous);
    const TokenState after = readLine(text, before);
    if (!m_wholeObjectDefinition)
        setCurrentBlockState(packState(after));

    const int number = currentBlock().blockNumber();
    // A pass runs to its end before the next event; a whole text's (setPlainText,
    // rehighlight) starts at the first block and leaves nothing of an earlier one waiting.
    if (number == 0 || !m_passOpen) {
        m_eager = kEagerBlocks;
        if (number == 0)
            m_pendingFrom = -1;
        if (!m_passOpen)
            QTimer::singleShot(0, this, [this] { m_passOpen = false; });
        m_passOpen = true;
    }
    if (m_eager == 0) {
        if (m_pendingFrom < 0 || number < m_pendingFrom)
            m_pendingFrom = number;
        if (!m_slices.isActive())
            m_slices.start();
        return;
    }
    --m_eager;
    for (const Run &r : m_runs)
        setFormat(r.from, r.length, *r.format);
}

} // namespace tovrik
