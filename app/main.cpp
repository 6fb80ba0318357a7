/*
 * Starts the Qt application, builds the state, reporter and main window, then runs the event loop.
 * State and reporter are declared before the window that refers to them, so they are destroyed
 * after it.
 */
#include "analysis/programstate.h"
#include "app/baseform.h"
#include "app/fonts.h"
#include "app/guireporter.h"
#include "app/settingsfile.h"
#include "app/help.h"
#include "app/version.h"
#include "views/opener.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("tovrik");
    QApplication::setWindowIcon(tovrik::programIcon());

    tovrik::installQtJapanese(app);

    tovrik::registerFontSubstitutions();

    tovrik::ProgramState state;
    state.SettingsPath = tovrik::defaultSettingsPath();
    tovrik::GuiReporter reporter;
    tovrik::BaseForm window(state, reporter);
    reporter.setParent(&window);
    window.show();

    // Files named on the command line, as a file manager passes them.
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    // A zero timer fires only once exec runs the loop; the lambda owns its copy of files.
    QTimer::singleShot(0, &window, [&window, files] { tovrik::openFiles(window, files); });
    return QApplication::exec();
}
