// Both programs read the settings file the same way before anything else.
#pragma once

#include "common/settings.h"

#include <cstdio>

namespace vd {

inline void loadSettingsOrWarn() {
    for (const std::string& problem : settings::load(settings::filePath()))
        std::fprintf(stderr, "settings: %s\n", problem.c_str());
}

}  // namespace vd
