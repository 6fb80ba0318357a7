/*
 * Answers --help and --version on the terminal, or else sets up the application, program state,
 * reporter and main window and runs the event loop. State and reporter are declared ahead of the
 * window that is given them, so they are destroyed after it. Files named as arguments are
 * collected last and handed to openFiles from inside the loop.
 */
#include "core/programstate.h"
#include "core/settings/settingsfile.h"
#include "gui/app/fonts.h"
#include "gui/app/guireporter.h"
#include "gui/app/help.h"
#include "gui/app/translations.h"
#include "gui/dialogs/version.h"
#include "gui/frame/baseform.h"
#include "gui/frame/opener.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage =
    "使い方: tovrik [ファイル...]\n"
    "Visual Basic のソースファイル (.FRM .BAS .CLS .TXT) とプロジェクトファイル (.MAK .VBP)\n"
    "を表示します。ファイルを一つ指定するとプロシージャ一覧に、複数指定するとそれぞれ\n"
    "コード表示ウィンドウに開きます。\n"
    "\n"
    "  --help     この説明を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n";

/// --help and --version answer on the terminal, before any window or display is needed.
bool answersOnTerminal(int argc, char *argv[], int &status)
{
    // The search ends at the first "--", so "tovrik -- --help" opens a file called --help.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tovrik %s\n", TOVRIK_VERSION);
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--") == 0)
            break;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    int status = 0;
    if (answersOnTerminal(argc, argv, status))
        return status;
    // Qt takes the options it knows out of argc and argv here, so the file loop below sees only
    // the rest.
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") != 0)
            files.emplace_back(argv[i]);
    }
    // The zero timer fires once exec() is running, with the window already shown; files is
    // captured by copy.
    QTimer::singleShot(0, &window, [&window, files] { tovrik::openFiles(window, files); });
    return QApplication::exec();
}
