#include "gui/app/geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tovrik {

void CenterOnScreen(QWidget *w)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!w || !screen)
        return;
    const QRect area = screen->geometry();
    // Once shown, the window manager's frame belongs to the size being centred.
    const QSize size = w->isVisible() ? w->frameGeometry().size() : w->size();
    w->move(area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2);
}

} // namespace tovrik
