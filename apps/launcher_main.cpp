#include "apps/load_settings.h"

#include <cstdio>

int main() {
    vd::loadSettingsOrWarn();
    std::printf("岚川VEdodor launcher: the update check and the start of the player are not built yet.\n");
    return 0;
}
