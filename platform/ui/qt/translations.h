// Qt's own texts (the file dialog, the standard buttons) in the program's language.
#pragma once

class QCoreApplication;

namespace vd::ui {

// Installs Qt's Simplified Chinese translations, whatever the system's locale:
// the program speaks Chinese everywhere. False when they are not installed
// (Qt's texts then stay English). Once, right after the application is made.
bool installQtTranslations(QCoreApplication& app);

}  // namespace vd::ui
