/*
 * Loads Qt's qt_zh_CN catalogue from Qt's translations directory and installs it application-wide.
 */
#include "platform/ui/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vd::ui {

bool installQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);  // lives as long as the application
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // If the load fails, the translator is deleted at once, so no unused child stays on the
        // application.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace vd::ui
