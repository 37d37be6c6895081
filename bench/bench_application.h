// The one QApplication of a benchmark program that shows windows through the
// real Qt view, offscreen unless QT_QPA_PLATFORM names a display, in the skin
// the player uses.
#pragma once

#include "platform/ui/qt/skin.h"

#include <QApplication>

#include <string>

namespace vd::bench {

inline QApplication& application(const char* programName) {
    static QApplication* app = [programName] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static std::string name = programName;
        static char* argv[] = {name.data(), nullptr};
        auto* a = new QApplication(argc, argv);  // never freed: Qt's statics outlive a static QApplication badly
        vd::ui::applySkin(*a);
        return a;
    }();
    return *app;
}

}  // namespace vd::bench
