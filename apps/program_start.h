// How both programs start: the settings file first, then Qt with its
// translations and skin, the loop and the desktop; then the program is made,
// its windows get their views, and it runs until it ends.
#pragma once

#include "common/settings.h"
#include "platform/ui/qt/program_run.h"
#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/skin.h"
#include "platform/ui/qt/translations.h"
#include "platform/ui/qt/x11_painting.h"

#include <QApplication>

#include <cstdio>
#include <functional>

namespace vd {

inline void loadSettingsOrWarn() {
    for (const std::string& problem : settings::load(settings::filePath()))
        std::fprintf(stderr, "%s\n", problem.c_str());
}

// make builds the program and attaches its windows' views; start is what runs
// first once the loop is there. Gives the code for main to return.
inline int runDesktopProgram(int& argc, char** argv, const std::function<void()>& make,
                             const std::function<void()>& start) {
    loadSettingsOrWarn();
    ui::paintWithoutSharedMemory();
    QApplication app(argc, argv);
    ui::installQtTranslations(app);
    ui::applySkin(app);
    // Never destroyed, like the program: its workers may post or ask until the process is gone.
    auto& loop = *new ui::QtLoop(app);
    new ui::QtDesktop;

    make();
    return ui::runProgram(loop, start);
}

}  // namespace vd
