#pragma once
// The text boxes of the windows (single-line and plain multi-line) behind one face, for the
// Edit menu and the find dialog.

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace tovrik {

class TextBox
{
public:
    /// Wraps w when it is a text box; otherwise the box is not valid and every command
    /// does nothing.
    explicit TextBox(QWidget *w);

    bool valid() const { return m_line || m_plain; }
    bool isReadOnly() const;

    QString text() const;
    /// Line breaks of a multi-line selection come back as "\n".
    QString selectedText() const;
    /// Where the selection begins, or the caret when nothing is selected.
    int selectionStart() const;
    /// Selects length characters from start and scrolls them into view.
    void select(int start, int length);
    void selectAll();

    /// The Edit commands. A read-only box copies on Cut and ignores Paste and Undo.
    void copy() const;
    void cut();
    void paste();
    void undo();

private:
    void replaceSelection(const QString &text);

    QLineEdit *m_line;
    QPlainTextEdit *m_plain;
};

} // namespace tovrik
