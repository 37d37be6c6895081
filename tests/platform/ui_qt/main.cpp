// The suites need one QApplication, with the programs' skin; headless unless a platform was chosen.
#include "platform/ui/qt/skin.h"
#include "platform/ui/qt/translations.h"

#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer: its own locks are invisible, so what its
// image-conversion threads share looks unguarded, and so does GLib under its
// event loop. What those libraries do is left out; our code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\ncalled_from_lib:libQt6Gui.so.6\ncalled_from_lib:libQt6Widgets.so."
           "6\ncalled_from_lib:libglib-2.0.so.0\n";
}
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vd::ui::installQtTranslations(app);
    vd::ui::applySkin(app);  // what people see, in the screenshots too
    return RUN_ALL_TESTS();
}
