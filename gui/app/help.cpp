/*
 * Finds the manual on disk and hands it to an external viewer. openHelpFile checks the file and
 * the viewer before it starts anything, so a nullptr result has already been reported; later
 * failures arrive through the process's signals. The handlers keep a reference to the reporter,
 * which must therefore outlive the process.
 */
#include "gui/app/help.h"

#include "core/text/errors.h"
#include "core/reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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
    // A programDir of /usr/bin gives /usr/share/tovrik/Tovrik.html, cleanPath having folded the
    // "..".
    const QString installed =
        helpFilePath(QDir::cleanPath(programDir + QStringLiteral("/../share/tovrik")));
    return QFileInfo(installed).isFile() ? installed : beside;
}

QString desktopOpener()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

QProcess *openHelpFile(const QString &path, Reporter &reporter, const QString &viewer)
{
    if (!QFileInfo(path).isFile()) {
        reporter.showMessage({"ヘルプファイル " + path.toStdString() + " が見つかりません.",
                              kAppTitle, MessageIcon::Exclamation});
        return nullptr;
    }
    // Captured by value below, since the handlers can run after this function has returned.
    const Message noViewer{"ヘルプファイル " + path.toStdString() +
                               " を表示するプログラムが見つかりません.",
                           kAppTitle, MessageIcon::Exclamation};
    if (viewer.isEmpty()) {
        reporter.showMessage(noViewer);
        return nullptr;
    }
    // No parent: a browser that the opener waits for must outlive the program.
    auto *process = new QProcess;
    process->setProgram(viewer);
    process->setArguments({path});
    // Left at the default, QProcess would pipe and buffer output that nothing here reads.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, &reporter, noViewer](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || code != 0)
                             reporter.showMessage(noViewer);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, &reporter, noViewer](QProcess::ProcessError error) {
                         // A process that failed to start never emits finished, so it is reported
                         // and deleted here. A crash emits finished as well; handling it here too
                         // would show the message twice.
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         reporter.showMessage(noViewer);
                     });
    process->start();
    // Valid until a handler's deleteLater takes effect, so a caller that keeps it must watch for
    // its destruction.
    return process;
}

} // namespace tovrik
