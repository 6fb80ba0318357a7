#pragma once
// Shared by the window tests: what they read off the main window and its lists.

#include "core/programstate.h"
#include "gui/frame/baseform.h"
#include "tests/support/testsupport.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <string>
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

/// A main window shown and exposed, its settings file in a scratch folder: holding ini when
/// that is given, else none. The window tests' fixtures start from it.
struct MainWindowFixture
{
    QTemporaryDir dir;
    ProgramState state;
    RecordingReporter reporter;
    std::unique_ptr<BaseForm> form;

    explicit MainWindowFixture(QSize size = {}, const std::string &ini = {})
    {
        state.SettingsPath = (dir.path() + "/TOVRIK.INI").toStdString();
        if (!ini.empty())
            std::ofstream(state.SettingsPath, std::ios::binary) << ini;
        form = showMainWindow(state, reporter, size);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
};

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

/// What program writes to standard output (UTF-8); empty when it does not end in 30 s.
inline QString programOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The main window as it stands, for README, when TOVRIK_SCREENSHOT_DIR names a folder
/// (run under Xvfb for real window frames).
inline void screenshot(BaseForm &form, const char *name)
{
    const QString dir = qEnvironmentVariable("TOVRIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(200);
    form.grab().save(dir + "/" + name + ".png");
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
