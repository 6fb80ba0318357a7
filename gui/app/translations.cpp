/*
 * Loads the Japanese qtbase catalogue from Qt's translations folder and installs it on the
 * application.
 */
#include "gui/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tovrik {

bool installQtJapanese(QCoreApplication &app)
{
    // Owned by the application, because an installed translator must outlive this call.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tovrik
