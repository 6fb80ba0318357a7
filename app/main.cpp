#include "analysis/programstate.h"
#include "app/baseform.h"
#include "app/fonts.h"
#include "app/guireporter.h"
#include "app/settingsfile.h"
#include "app/text.h"
#include "app/version.h"
#include "views/opener.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("tovrik");
    QApplication::setWindowIcon(tovrik::programIcon());

    // Qt's own buttons and dialogs speak Japanese like the rest of the program,
    // whatever the user's locale.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    tovrik::registerFontSubstitutions();

    tovrik::ProgramState state;
    state.SettingsPath = tovrik::defaultSettingsPath();
    tovrik::GuiReporter reporter;
    tovrik::BaseForm window(state, reporter);
    reporter.setParent(&window);
    window.show();

    // Files named on the command line (as a file manager passes them) open as a drop
    // does: one file into the list window, several into a code view each.
    QStringList files = QApplication::arguments().mid(1);
    QTimer::singleShot(0, &window, [&window, files] {
        const int mode = files.size() > 1 ? 1 : 0;
        for (const QString &f : files)
            tovrik::OpenByExtension(window, tovrik::toNativePath(QFileInfo(f).absoluteFilePath()),
                                    mode);
    });
    return QApplication::exec();
}
