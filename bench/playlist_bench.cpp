// The cost of one song when the player reads its playlist at start: music.dll
// of a small and of a large list (three times the songs), each read by a fresh
// headless player into its list and its tree (`loadPlaylists`). The cost per
// song of the large list against the small one (`large_vs_small`) shows a step
// that grows with the list; the baseline in the same run is taking the same
// file's text apart alone (`ratio_vs_parse`). Times are the thread's CPU time.
#include "common/gbk.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "player/playlist/local_playlists.h"
#include "player/playlist/playlist_text.h"
#include "player/shell/player.h"
#include "player/shell/player_windows.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The calling thread's CPU time: the machine is shared, and the load runs on one thread.
double cpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The plain text of a list of `count` songs, local files and network songs in turn.
std::string listText(int count) {
    std::vector<vd::SongRecord> songs;
    songs.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        vd::SongRecord s;
        std::string n = std::to_string(i);
        s.title() = "第" + n + "首 舞曲串烧";
        s.duration() = "03:30";
        if (i % 2 == 0) {
            s.id() = n;
            s.altUrl() = "http://127.0.0.1/s/" + n + "a.mp3";
            s.url() = "http://127.0.0.1/s/" + n + ".mp3";
        } else {
            s.url() = "/home/dj/音乐/第" + n + "首 舞曲串烧.mp3";
        }
        songs.push_back(std::move(s));
    }
    return vd::formatPlaylistText(songs);
}

// Seconds for a fresh player to read `text` as its music.dll.
double loadSeconds(const std::string& folder, const std::string& text) {
    vd::test::writeAll(folder + "/music.dll",
                       *vd::crypto::encryptData(*vd::gbk::fromUtf8(text), vd::settings::text("playlist.key")));
    vd::PlayerWindows windows;
    vd::Player player(windows, vd::PlayerSetup{.folder = folder});
    player.state().runDirectory = folder;
    player.bind();
    player.catalogue().setUp(windows.mainWindow);
    double start = cpuSeconds();
    player.playlists().loadPlaylists();
    double took = cpuSeconds() - start;
    benchmark::DoNotOptimize(player.playlists().playlist.get().size());
    return took;
}

double parseSeconds(const std::string& text) {
    double start = cpuSeconds();
    benchmark::DoNotOptimize(vd::parsePlaylistText(text).size());
    return cpuSeconds() - start;
}

void LoadPlaylist(benchmark::State& state) {
    const int small = static_cast<int>(state.range(0));
    const int large = 3 * small;
    vd::hooks::FakeClock clock;
    vd::hooks::ScopedClock useClock(clock);
    vd::ui::HeadlessLoop loop{clock};
    vd::ui::ScriptedDesktop desktop;
    vd::test::TempDir dir;
    const std::string smallText = listText(small), largeText = listText(large);

    double smallLoad = 0, largeLoad = 0, smallParse = 0, largeParse = 0;
    for (auto _ : state) {
        smallLoad += loadSeconds(dir.path(), smallText);
        loop.pump();
        largeLoad += loadSeconds(dir.path(), largeText);
        loop.pump();
        smallParse += parseSeconds(smallText);
        largeParse += parseSeconds(largeText);
    }
    const double runs = static_cast<double>(state.iterations());
    const double smallPerSong = smallLoad / runs / small, largePerSong = largeLoad / runs / large;
    state.counters["songs_small"] = small;
    state.counters["songs_large"] = large;
    state.counters["load_us_per_song_small"] = smallPerSong * 1e6;
    state.counters["load_us_per_song_large"] = largePerSong * 1e6;
    state.counters["parse_us_per_song_large"] = largeParse / runs / large * 1e6;
    state.counters["ratio_vs_parse"] = largeParse / largeLoad;
    state.counters["large_vs_small"] = largePerSong / smallPerSong;
    state.counters["goal_large_vs_small"] = 1.5;  // below: a song costs the same in a long list
    (void)smallParse;
}
BENCHMARK(LoadPlaylist)->Arg(10000)->Arg(30000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
