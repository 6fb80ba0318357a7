#pragma once
// The program's manual, an HTML file beside the program, opened by F1.

#include <QString>

class QProcess;

namespace tovrik {

class Reporter;

inline constexpr const char *kHelpFileName = "Tovrik.html";

/// dir + "/" (unless dir already ends with one) + the manual's file name.
QString helpFilePath(const QString &dir);

/// The manual for a program in programDir: beside it (a build tree), else where the
/// installation puts it (programDir/../share/tovrik); the first path when neither exists.
QString locateHelpFile(const QString &programDir);

/// The desktop's program for opening files (xdg-open), or empty when there is none.
QString desktopOpener();

/// Shows the manual with viewer. Says so when the manual is missing, and when no program can
/// show it: there is no viewer, it cannot be started, or it fails. Returns the viewer's
/// process while it runs (it deletes itself when done), nullptr when none was started.
QProcess *openHelpFile(const QString &path, Reporter &reporter,
                       const QString &viewer = desktopOpener());

} // namespace tovrik
