#pragma once
// Shared by the window tests: what they read off the main window and its lists.

#include "gui/frame/baseform.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

namespace tovrik::test {

/// A main window, shown; wait with QTest::qWaitForWindowExposed before using it.
inline std::unique_ptr<BaseForm> showMainWindow(ProgramState &state, Reporter &reporter,
                                                QSize size = {})
{
    auto form = std::make_unique<BaseForm>(state, reporter);
    if (size.isValid())
        form->resize(size);
    form->show();
    return form;
}

/// The main window's children that are a W, in the order they were opened.
template <typename W> std::vector<W *> childrenOf(const BaseForm &form)
{
    std::vector<W *> out;
    for (QMdiSubWindow *sub : form.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *w = qobject_cast<W *>(sub->widget()))
            out.push_back(w);
    }
    return out;
}

/// A list's items, top to bottom.
inline QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace tovrik::test
