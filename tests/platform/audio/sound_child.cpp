// Starts the audio engine as the player does at start-up, then plays the file it
// is given to its end on SDL's silent output, and says in one line whether SDL
// was mapped once the engine had started, whether the file opened and played to
// its end, and whether SDL was mapped at the end: "<started> <opened> <played> <at end>".
#include "platform/audio/engine.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool sdlMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libSDL2") != std::string::npos) return true;
    return false;
}

bool playsToTheEnd(vd::audio::StreamHandle h) {
    if (!vd::audio::play(h)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (vd::audio::activity(h) == vd::audio::Stopped) return vd::audio::position(h) == vd::audio::length(h);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !vd::audio::startEngine()) return 2;
    const bool started = sdlMapped();
    const vd::audio::StreamHandle h = vd::audio::openFile(argv[1]);
    const bool played = h != 0 && playsToTheEnd(h);
    std::printf("%d %d %d %d\n", started, h != 0, played, sdlMapped());
    vd::audio::freeEngine();
    return 0;
}
