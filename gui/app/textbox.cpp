#include "gui/app/textbox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace tovrik {

TextBox::TextBox(QWidget *w)
    : m_line(qobject_cast<QLineEdit *>(w)), m_plain(qobject_cast<QPlainTextEdit *>(w)),
      m_rich(qobject_cast<QTextEdit *>(w))
{
}

bool TextBox::isReadOnly() const
{
    if (m_line)
        return m_line->isReadOnly();
    if (m_plain)
        return m_plain->isReadOnly();
    return m_rich && m_rich->isReadOnly();
}

QString TextBox::text() const
{
    if (m_line)
        return m_line->text();
    if (m_plain)
        return m_plain->toPlainText();
    return m_rich ? m_rich->toPlainText() : QString();
}

QString TextBox::selectedText() const
{
    if (m_line)
        return m_line->selectedText();
    if (!valid())
        return {};
    QString s =
        m_plain ? m_plain->textCursor().selectedText() : m_rich->textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s;
}

int TextBox::selectionStart() const
{
    int start = 0;
    if (m_line)
        start = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    else if (m_plain)
        start = m_plain->textCursor().selectionStart();
    else if (m_rich)
        start = m_rich->textCursor().selectionStart();
    return std::max(start, 0);
}

namespace {
QTextCursor selectionCursor(QTextCursor cursor, int start, int length)
{
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    return cursor;
}
} // namespace

void TextBox::select(int start, int length)
{
    if (m_line) {
        m_line->setSelection(start, length);
    } else if (m_plain) {
        m_plain->setTextCursor(selectionCursor(m_plain->textCursor(), start, length));
        m_plain->ensureCursorVisible();
    } else if (m_rich) {
        m_rich->setTextCursor(selectionCursor(m_rich->textCursor(), start, length));
        m_rich->ensureCursorVisible();
    }
}

void TextBox::selectAll()
{
    if (m_line)
        m_line->selectAll();
    else if (m_plain)
        m_plain->selectAll();
    else if (m_rich)
        m_rich->selectAll();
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
    else if (m_rich)
        m_rich->undo();
}

void TextBox::replaceSelection(const QString &text)
{
    if (m_line) {
        m_line->insert(text);
        return;
    }
    if (!valid())
        return;
    QTextCursor c = m_plain ? m_plain->textCursor() : m_rich->textCursor();
    c.insertText(text);
    if (m_plain)
        m_plain->setTextCursor(c);
    else
        m_rich->setTextCursor(c);
}

} // namespace tovrik
