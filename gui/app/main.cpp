/*
 * Sets up the application, its translations and font substitutions before the main window exists,
 * then enters the event loop. The state and reporter are declared ahead of the window they are
 * handed to, so they are destroyed after it.
 */
#include "core/programstate.h"
#include "core/settings/settingsfile.h"
#include "gui/app/baseform.h"
#include "gui/app/fonts.h"
#include "gui/app/guireporter.h"
#include "gui/app/help.h"
#include "gui/app/translations.h"
#include "gui/dialogs/version.h"
#include "gui/opener.h"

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
    // Runs once the event loop has started, on its own copy of the names.
    QTimer::singleShot(0, &window, [&window, files] { tovrik::openFiles(window, files); });
    return QApplication::exec();
}
