/*
 * Reads a child window's kind from its property; an unset one converts to 0, None.
 */
#include "gui/app/windowkind.h"

#include <QMdiSubWindow>
#include <QVariant>

namespace tovrik {

WindowKind kindOf(const QMdiSubWindow *sub)
{
    if (!sub)
        return WindowKind::None;
    return static_cast<WindowKind>(sub->property(kKindProperty).toInt());
}

} // namespace tovrik
