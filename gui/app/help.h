#pragma once
// The program's manual, an HTML file beside the program, opened by F1.

#include <QString>

namespace tovrik {

class Reporter;

inline constexpr const char *kHelpFileName = "Tovrik.html";

/// dir + "/" (unless dir already ends with one) + the manual's file name.
QString helpFilePath(const QString &dir);

/// Opens the manual in the desktop's browser, or says that it is missing.
void openHelpFile(const QString &path, Reporter &reporter);

} // namespace tovrik
