#pragma once
// Qt's own texts in Japanese.

class QCoreApplication;

namespace tovrik {

/// Makes Qt's own texts (standard buttons, file and print dialogs) Japanese like the rest
/// of the program, whatever the user's locale. False when Qt's translations are missing.
bool installQtJapanese(QCoreApplication &app);

} // namespace tovrik
