#include "gui/app/help.h"

#include "core/text/errors.h"
#include "core/reporter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace tovrik {

QString helpFilePath(const QString &dir)
{
    QString path = dir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QLatin1String(kHelpFileName);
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
