#include "apps/load_settings.h"

#include <cstdio>

int main() {
    vd::loadSettingsOrWarn();
    std::printf("岚川VEdodor player: only the common layer is built so far; the windows, playback and the "
                "server session are not there yet (server %s:%s).\n",
                vd::settings::text("server.host").c_str(), vd::settings::text("server.port").c_str());
    return 0;
}
