// What the built player program costs while it plays, idles and repeats a
// song, measured from outside as a person runs it: on a real X display (run
// under xvfb-run -a), against the stand-in server, its sound on SDL's silent
// dummy output, which is paced in real time like a card. The song, an MP3
// made here, is picked through the window: the open button, the path typed
// into the file box, a click on the playlist entry.
// - PlayMp3InRealPlayer: the player playing the MP3 with its spectrum, beside
//   FFmpeg's own player (ffplay -nodisp) on the same file and output, each read
//   over the same window of time after the same warm-up from the moment its
//   audio output opened, the two in turns, the first alternating between
//   repetitions. Goal: under 1 % of a core, below ffplay.
// - IdleAfterStartUp, IdleAfterSong: the shown player with nothing playing,
//   after start-up and after a song has ended. Goal: under 0.1 % of a core.
// - ReplayMp3InRealPlayer: a 5 s MP3 on repeat (the repeat button clicked once);
//   resident memory per play after the first plays (goal: flat), and where the
//   memory after start-up goes, by the kind of mapping.
// CPU comes from /proc/<pid>/stat (every thread, those ended too), the UI
// thread's from its schedstat; wakeups_per_s counts the times the threads went
// to sleep of their own accord, ui_switches_per_s the UI thread's switches.
#include "bench/real_player.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vd::bench::Clock;
using vd::bench::Costs;
using vd::bench::RealPlayer;
using vd::bench::Shares;

constexpr double kTrackSeconds = 30;
constexpr auto kWarmUp = 3s;   // from the output's opening: the start of a song is not its playing
constexpr auto kWindow = 20s;  // the stat's CPU time counts in ticks of 10 ms: 1 % is 20 of them here
constexpr auto kStartTimeout = 30s;

const std::string& mp3(double seconds) {
    static vd::test::TempDir dir;
    static std::map<double, std::string> files;
    auto& file = files[seconds];
    if (file.empty()) {
        file = dir.file("beat" + std::to_string(static_cast<int>(seconds)) + ".mp3");
        if (!vd::test::encodeBeatMp3(file, seconds)) file = "-";
    }
    return file;
}

bool needsDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("needs an X display: run under xvfb-run -a");
    return false;
}

// Shares over the window, read after the warm-up from the moment the output opened; nothing when it never did.
std::optional<Shares> measurePlaying(pid_t pid) {
    if (!vd::bench::waitFor([pid] { return vd::bench::audioRunning(pid); }, kStartTimeout)) return std::nullopt;
    std::this_thread::sleep_for(kWarmUp);
    const Costs before = Costs::of(pid);
    std::this_thread::sleep_for(kWindow);
    const Costs after = Costs::of(pid);
    if (!vd::bench::audioRunning(pid)) return std::nullopt;  // it stopped within the window
    return Shares(before, after);
}

// The player started, with the song in its playlist.
struct PlayerWithSong {
    RealPlayer player{VEDODOR_PLAYER_PROGRAM};
    bool ready = false;
    explicit PlayerWithSong(const std::string& file) { ready = player.started() && player.addLocalFile(file); }
};

void PlayMp3InRealPlayer(benchmark::State& state) {
    if (!needsDisplay(state)) return;
    const std::string& file = mp3(kTrackSeconds);
    if (file == "-") {
        state.SkipWithError("this FFmpeg has no MP3 encoder");
        return;
    }
    static int repetition = 0;
    for (auto _ : state) {
        std::optional<Shares> ours, theirs;
        std::string failure;
        auto runOurs = [&] {
            PlayerWithSong p(file);
            if (!p.ready) {
                failure = p.player.failure();
                return;
            }
            p.player.clickFirstEntry();
            ours = measurePlaying(p.player.pid());
            if (!ours) failure = "the player did not play the song through the window; it said:\n" + p.player.said();
        };
        auto runFfplay = [&] {
            vd::test::TempDir dir;
            const vd::bench::Child ffplay(vd::bench::startFfplay(file, dir.file("ffplay.log")));
            theirs = ffplay.pid > 0 ? measurePlaying(ffplay.pid) : std::nullopt;
            if (!theirs) failure = "ffplay did not play: install the ffmpeg package";
        };
        if (repetition++ % 2 == 0) {
            runOurs();
            if (ours) runFfplay();
        } else {
            runFfplay();
            if (theirs) runOurs();
        }
        if (!ours || !theirs) {
            state.SkipWithError(failure.c_str());
            break;
        }
        state.counters["process_percent"] = ours->process;  // goal < 1 and < ffplay_percent
        state.counters["ui_thread_percent"] = ours->ui;
        state.counters["wakeups_per_s"] = ours->wakeups;
        state.counters["ui_switches_per_s"] = ours->uiSwitches;
        state.counters["ffplay_percent"] = theirs->process;
        state.counters["ffplay_wakeups_per_s"] = theirs->wakeups;
        state.counters["share_of_ffplay"] = theirs->process > 0 ? ours->process / theirs->process : 0;
    }
}

void reportIdle(benchmark::State& state, pid_t pid) {
    const Costs before = Costs::of(pid);
    std::this_thread::sleep_for(kWindow);
    const Shares idle(before, Costs::of(pid));
    state.counters["idle_percent"] = idle.process;  // goal < 0.1
    state.counters["ui_thread_percent"] = idle.ui;
    state.counters["wakeups_per_s"] = idle.wakeups;
    state.counters["ui_switches_per_s"] = idle.uiSwitches;
}

void IdleAfterStartUp(benchmark::State& state) {
    if (!needsDisplay(state)) return;
    for (auto _ : state) {
        RealPlayer player(VEDODOR_PLAYER_PROGRAM);
        if (!player.started()) {
            state.SkipWithError(player.failure().c_str());
            break;
        }
        std::this_thread::sleep_for(5s);  // the log-in and the first pages settle
        reportIdle(state, player.pid());
    }
}

void IdleAfterSong(benchmark::State& state) {
    if (!needsDisplay(state)) return;
    const std::string& file = mp3(5);
    for (auto _ : state) {
        PlayerWithSong p(file);
        const pid_t pid = p.player.pid();
        if (!p.ready || !p.player.clickFirstEntry() ||
            !vd::bench::waitFor([pid] { return vd::bench::audioRunning(pid); }, kStartTimeout) ||
            !vd::bench::waitFor([pid] { return !vd::bench::audioRunning(pid); }, kStartTimeout)) {
            state.SkipWithError(("the song did not play to its end: " + p.player.failure()).c_str());
            break;
        }
        std::this_thread::sleep_for(2s);
        reportIdle(state, pid);
    }
}

void ReplayMp3InRealPlayer(benchmark::State& state) {
    if (!needsDisplay(state)) return;
    const int plays = static_cast<int>(state.range(0));
    constexpr int kWarmPlays = 5;
    const std::string& file = mp3(5);
    for (auto _ : state) {
        RealPlayer player(VEDODOR_PLAYER_PROGRAM);
        if (!player.started()) {
            state.SkipWithError(player.failure().c_str());
            break;
        }
        const pid_t pid = player.pid();
        std::this_thread::sleep_for(5s);  // the log-in and the first pages settle
        const auto start = vd::bench::ResidentBreakdown::of(pid);
        for (const auto& [kind, kib] : start.byKind) state.counters["startup_" + kind + "_MiB"] = kib / 1024;
        std::fprintf(stderr, "largest mappings after start-up (resident KiB):\n");
        for (const auto& [name, kib] : start.largest) std::fprintf(stderr, "  %8.0f  %s\n", kib, name.c_str());
        if (!player.addLocalFile(file)) {
            state.SkipWithError(player.failure().c_str());
            break;
        }
        // On repeat, as a listener leaves it: the song plays again a second after
        // its end, and the output closes in between. One play: opened, then closed.
        bool ok = player.clickRepeat() && player.clickFirstEntry();
        auto play = [&] {
            return vd::bench::waitFor([pid] { return vd::bench::audioRunning(pid); }, kStartTimeout) &&
                   vd::bench::waitFor([pid] { return !vd::bench::audioRunning(pid); }, kStartTimeout);
        };
        for (int i = 0; ok && i < kWarmPlays; ++i) ok = play();
        const auto first = vd::bench::Resident::of(pid);
        std::fprintf(stderr, "after %3d plays: resident %.0f KiB, anonymous %.0f KiB\n", kWarmPlays, first.totalKiB,
                     first.anonymousKiB);
        for (int i = 1; ok && i <= plays; ++i) {
            ok = play();
            if (i % 10 == 0) {
                const auto now = vd::bench::Resident::of(pid);
                std::fprintf(stderr, "after %3d plays: resident %.0f KiB, anonymous %.0f KiB\n", i + kWarmPlays,
                             now.totalKiB, now.anonymousKiB);
            }
        }
        const auto last = vd::bench::Resident::of(pid);
        if (!ok) {
            state.SkipWithError(("a play did not end: " + player.said()).c_str());
            break;
        }
        double startTotal = 0;
        for (const auto& [kind, kib] : start.byKind) startTotal += kib;
        state.counters["startup_resident_MiB"] = startTotal / 1024;
        state.counters["resident_MiB"] = last.totalKiB / 1024;
        state.counters["rss_growth_bytes_per_play"] = (last.totalKiB - first.totalKiB) * 1024 / plays;  // goal: flat
        state.counters["anonymous_growth_bytes_per_play"] = (last.anonymousKiB - first.anonymousKiB) * 1024 / plays;
    }
}

BENCHMARK(PlayMp3InRealPlayer)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(6)->UseRealTime();
BENCHMARK(IdleAfterStartUp)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(IdleAfterSong)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(ReplayMp3InRealPlayer)->Arg(40)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return vd::bench::runSupervised(argc, argv); }
