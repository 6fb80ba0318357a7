/*
 * Adds keyboard search to a list widget through an event filter, which gathers printable keys into
 * a prefix and makes a matching entry current. The filter is a child of its list and is deleted
 * with it.
 */
#include "gui/app/typeahead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>

namespace tovrik {

namespace {

class TypeAhead : public QObject
{
public:
    explicit TypeAhead(QListWidget *list) : QObject(list), m_list(list) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_list || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // A pause longer than the keyboard input interval starts a new prefix.
        if (!m_sinceKey.isValid() || m_sinceKey.elapsed() > QApplication::keyboardInputInterval())
            m_typed.clear();
        m_sinceKey.restart();
        m_typed += text;
        jump();
        // Taken even when nothing matched, so the list's built-in key search does not run as well.
        return true;
    }

private:
    void jump()
    {
        const int count = m_list->count();
        if (count == 0)
            return;
        // The same letter again moves on to the next entry with it; more letters narrow the
        // entry in hand first.
        const bool repeated = m_typed.size() > 1 && m_typed.count(m_typed.at(0)) == m_typed.size();
        const QString wanted = repeated ? m_typed.left(1) : m_typed;
        const int current = std::max(0, m_list->currentRow());
        // With row 2 current, "a" searches from row 3, but a following "b" searches for "ab" from
        // the current row itself, which stays if it still fits.
        const int first = (m_typed.size() == 1 || repeated) ? current + 1 : current;
        for (int i = 0; i < count; ++i) {
            // Wraps round, so each row is tried once.
            const int row = (first + i) % count;
            const QString name = m_list->item(row)->text().trimmed();
            if (name.startsWith(wanted, Qt::CaseInsensitive)) {
                m_list->setCurrentRow(row);
                m_list->scrollToItem(m_list->item(row));
                return;
            }
        }
    }

    QListWidget *m_list;
    QString m_typed;
    QElapsedTimer m_sinceKey;
};

} // namespace

void jumpByTypedNames(QListWidget *list)
{
    list->installEventFilter(new TypeAhead(list));
}

} // namespace tovrik
