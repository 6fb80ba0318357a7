#pragma once
// The program's manual, an HTML file beside the program, opened by F1.

#include <QString>

class QCoreApplication;

namespace tovrik {

class Reporter;

inline constexpr const char *kHelpFileName = "Tovrik.html";

/// dir + "/" (unless dir already ends with one) + the manual's file name.
QString helpFilePath(const QString &dir);

/// The manual for a program in programDir: beside it (a build tree), else where the
/// installation puts it (programDir/../share/tovrik); the first path when neither exists.
QString locateHelpFile(const QString &programDir);

/// Opens the manual in the desktop's browser, or says that it is missing.
void openHelpFile(const QString &path, Reporter &reporter);

/// Makes Qt's own texts (standard buttons, file and print dialogs) Japanese like the rest
/// of the program, whatever the user's locale. False when Qt's translations are missing.
bool installQtJapanese(QCoreApplication &app);

} // namespace tovrik
