#include "gui/app/help.h"

#include "core/text/errors.h"
#include "core/reporter.h"

#include <QDesktopServices>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>

namespace tovrik {

QString helpFilePath(const QString &dir)
{
    QString path = dir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QLatin1String(kHelpFileName);
}

QString locateHelpFile(const QString &programDir)
{
    const QString beside = helpFilePath(programDir);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString installed =
        helpFilePath(QDir::cleanPath(programDir + QStringLiteral("/../share/tovrik")));
    return QFileInfo(installed).isFile() ? installed : beside;
}

bool installQtJapanese(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void openHelpFile(const QString &path, Reporter &reporter)
{
    if (!QFileInfo(path).isFile()) {
        reporter.showMessage({"ヘルプファイル " + path.toStdString() + " が見つかりません.",
                              kAppTitle, MessageIcon::Exclamation});
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        reporter.showMessage({"ヘルプファイル " + path.toStdString() + " を開けません.", kAppTitle,
                              MessageIcon::Exclamation});
}

} // namespace tovrik
