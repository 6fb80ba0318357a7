/*
 * Gives single-line and plain multi-line edit boxes one set of commands. The constructor tries
 * both casts on the widget, so at most one of the two pointers is set and the methods branch on
 * it. Cut and Paste share replaceSelection once the read-only test has passed. The widget is not
 * owned and must outlive this object.
 */
#include "gui/app/textbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

namespace tovrik {

TextBox::TextBox(QWidget *w)
    : m_line(qobject_cast<QLineEdit *>(w)), m_plain(qobject_cast<QPlainTextEdit *>(w))
{
}

bool TextBox::isReadOnly() const
{
    if (m_line)
        return m_line->isReadOnly();
    return m_plain && m_plain->isReadOnly();
}

QString TextBox::text() const
{
    if (m_line)
        return m_line->text();
    return m_plain ? m_plain->toPlainText() : QString();
}

QString TextBox::selectedText() const
{
    if (m_line)
        return m_line->selectedText();
    if (!m_plain)
        return {};
    QString s = m_plain->textCursor().selectedText();
    // QTextCursor parts the blocks of a selection with U+2029 instead of a newline.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

int TextBox::selectionStart() const
{
    int start = 0;
    // QLineEdit gives -1 as the start when nothing is selected, so the caret stands in.
    if (m_line)
        start = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    else if (m_plain)
        start = m_plain->textCursor().selectionStart();
    return std::max(start, 0);
}

void TextBox::select(int start, int length)
{
    if (m_line) {
        m_line->setSelection(start, length);
    } else if (m_plain) {
        QTextCursor cursor = m_plain->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        m_plain->setTextCursor(cursor);
        // A hit in the middle of the view, with the lines around it to be read. The plain
        // box scrolls by lines; centerCursor left the hit at the bottom when it had to scroll.
        const int lines = m_plain->viewport()->height() / m_plain->fontMetrics().lineSpacing();
        // With 20 lines in view, a hit in block 100 scrolls to 90; one in block 4 stays at 0.
        m_plain->verticalScrollBar()->setValue(std::max(0, cursor.blockNumber() - lines / 2));
    }
}

void TextBox::selectAll()
{
    if (m_line)
        m_line->selectAll();
    else if (m_plain)
        m_plain->selectAll();
}

void TextBox::copy() const
{
    if (valid())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextBox::cut()
{
    copy();
    if (!isReadOnly())
        replaceSelection(QString());
}

void TextBox::paste()
{
    if (!isReadOnly())
        replaceSelection(QGuiApplication::clipboard()->text());
}

void TextBox::undo()
{
    if (isReadOnly())
        return;
    if (m_line)
        m_line->undo();
    else if (m_plain)
        m_plain->undo();
}

// Inserting replaces the selection, so an empty text deletes it, which is how Cut works.
void TextBox::replaceSelection(const QString &text)
{
    if (m_line) {
        m_line->insert(text);
        return;
    }
    if (!m_plain)
        return;
    QTextCursor c = m_plain->textCursor();
    c.insertText(text);
    // textCursor() returns a copy; setting it back moves the visible caret behind the new text.
    m_plain->setTextCursor(c);
}

} // namespace tovrik
