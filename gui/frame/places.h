#pragma once
// Where child windows open on today's screens: each kind where it was last left (keys of our
// own in TOVRIK.INI), else at a share of the document area a person would choose; never
// smaller than its design size, and always inside the area.

#include "gui/app/windowkind.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <map>

class QMdiSubWindow;
class QTimer;

namespace tovrik {

struct ProgramState;

/// Whether [Windows] Sizes=Design asks for every window at its design size and place, as
/// the forms were drawn.
bool designPlacesOnly(const ProgramState &state);

/// The share of an area of the given size a window of kind opens at when none is saved:
/// the list and project windows a column at the left, code views the rest, the project
/// data beside the project window.
QRect sharePlace(WindowKind kind, const QSize &area);

/// r moved, then shrunk, until it lies inside an area of the given size.
QRect fittedInto(const QRect &r, const QSize &area);

/// Remembers the places of the child windows of the kinds above as they are moved and
/// resized, and gives them to the next window of the same kind.
class WindowPlaces : public QObject
{
    Q_OBJECT

public:
    WindowPlaces(ProgramState &state, QObject *parent = nullptr);

    /// Places sub (a child window of kind, at its design size) and follows it from now on:
    /// where the last of its kind was left, else at share (sharePlace when it is not valid).
    /// offset moves it further down and right, for windows of a kind that can be several.
    void place(QMdiSubWindow *sub, WindowKind kind, int offset = 0, const QRect &share = {});
    /// Writes what was moved since the last write.
    void save();
    /// While true, moves and resizes are the frame's own (arranging, fitting) and are not
    /// remembered.
    void setArranging(bool arranging) { m_arranging = arranging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProgramState &m_state;
    std::map<WindowKind, QRect> m_pending;
    QTimer *m_saveTimer;
    bool m_arranging = false;
};

} // namespace tovrik
