/*
 * Loads Qt's Russian catalogue into a translator and installs it for the application.
 */
#include "base/russian_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kormilus::base {

bool installRussianTranslation(QCoreApplication& application) {
    // installTranslator takes no ownership, so the parent keeps the translator alive.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Otherwise the unused translator would linger as the application's child.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace kormilus::base
