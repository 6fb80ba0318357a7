#include "gui/app/geometry.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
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

bool isMinimizedAround(const QWidget &w)
{
    return w.window()->isMinimized() || (w.parentWidget() && w.parentWidget()->isMinimized());
}

QSize designedSize(const QWidget &dialog, int widthTwips, int heightTwips)
{
    return QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips))
        .expandedTo(dialog.minimumSizeHint());
}

void setUpDesignSize(QWidget &dialog, int widthTwips, int heightTwips)
{
    dialog.setMinimumSize(designedSize(dialog, widthTwips, heightTwips));
    dialog.resize(dialog.minimumSize());
}

void closeOwnWindow(QWidget &w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w.parentWidget()))
        sub->close();
    else
        w.close();
}

void keepOuterHeightEven(QWidget &content, bool &adjusting)
{
    QWidget *outer = content.parentWidget() ? content.parentWidget() : &content;
    if (adjusting || outer->isMinimized() || outer->isMaximized() || outer->height() % 2 == 0)
        return;
    // A window that ends at the document area's bottom edge (tiled, say) gives up the pixel
    // instead: one more would push it out and bring up scroll bars.
    const QWidget *area = outer != &content ? outer->parentWidget() : nullptr;
    const bool atBottom = area && outer->y() + outer->height() >= area->height();
    adjusting = true;
    outer->resize(outer->width(), outer->height() + (atBottom ? -1 : 1));
    adjusting = false;
}

} // namespace tovrik
