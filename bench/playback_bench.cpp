// What the player costs the whole process while it plays and while it idles, with
// the main window shown through the real Qt view (offscreen unless
// QT_QPA_PLATFORM names another platform, e.g. xcb under xvfb-run) and sound
// going to SDL's silent dummy output, which is paced in real time like a card:
// - PlayMp3WithSpectrumInQtView: an MP3 played to its end while the spectrum
//   timer paints every 40 ms and the progress timer ticks every second, as the
//   player does, side by side with FFmpeg's own player (ffplay -nodisp) playing
//   the same file to the same output; goal: under 1 % of a core, below ffplay.
// - IdleAfterStartUp: the started engine and the shown main window with nothing
//   playing, beside the same with an SDL output left running silent; goal: under
//   0.1 % of a core.
// Shares are CPU time over wall time, in percent of one core. Beside them,
// wakeup_floor_percent is what as many bare wake-ups a second as the player's
// threads made cost this machine, measured right after: the part of the figure
// that no code of the player can take away.
#include "common/settings.h"
#include "bench/bench_application.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/view_factory.h"
#include "player/media/audio_player.h"
#include "player/media/spectrum_background.h"
#include "player/windows/main_window.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QTimer>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTrackSeconds = 20;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

struct Usage {
    double cpu = 0;          // user and system seconds, every thread
    double uiThread = 0;     // the calling (UI) thread's CPU seconds
    long switches = 0;       // context switches: how often a thread of ours went to sleep or was put aside
    Clock::time_point at;

    static Usage now() {
        Usage u;
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        u.cpu = seconds(r.ru_utime) + seconds(r.ru_stime);
        u.switches = r.ru_nvcsw + r.ru_nivcsw;
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        u.uiThread = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        u.at = Clock::now();
        return u;
    }
};

// Shares of one core between two readings, in percent.
struct Shares {
    double process = 0, ui = 0, wakeupsPerSecond = 0, wall = 0;
    Shares(const Usage& a, const Usage& b) {
        wall = std::chrono::duration<double>(b.at - a.at).count();
        process = 100 * (b.cpu - a.cpu) / wall;
        ui = 100 * (b.uiThread - a.uiThread) / wall;
        wakeupsPerSecond = static_cast<double>(b.switches - a.switches) / wall;
    }
};

// What the machine itself charges for waking a thread: one that does nothing but
// sleep and wake `perSecond` times a second, for `span`; in percent of a core.
// On a virtual machine this alone can reach a large part of the player's figure.
double wakeUpFloor(double perSecond, std::chrono::seconds span) {
    if (perSecond <= 0) return 0;
    double share = 0;
    std::thread([&] {
        auto threadCpu = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        };
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond));
        const double before = threadCpu();
        const auto start = Clock::now();
        for (auto next = start + period; next < start + span; next += period) std::this_thread::sleep_until(next);
        share = 100 * (threadCpu() - before) / std::chrono::duration<double>(Clock::now() - start).count();
    }).join();
    return share;
}

QApplication& application() { return vd::bench::application("playback_bench"); }

const std::string& beatMp3() {
    static vd::test::TempDir dir;
    static const std::string file = [] {
        std::string path = dir.file("beat.mp3");
        if (!vd::test::encodeBeatMp3(path, kTrackSeconds)) path.clear();
        return path;
    }();
    return file;
}

// The player's set-up: the Qt loop, the engine on the dummy output and the shown main window.
struct Player {
    vd::ui::QtLoop loop{application()};
    vd::AudioPlayer audio;
    vd::MainWindow main;
    bool started = false;

    Player() {
        vd::settings::set("audio.driver", "dummy");
        started = audio.init();
        main.画板频谱.setBackground(vd::blankSpectrumPicture());
        main.画板频谱.clear();
        vd::ui::attachView(main);
        main.show();
    }
    ~Player() {
        main.时钟画频谱.setInterval(0);
        main.时钟播放.setInterval(0);
        vd::ui::detachView(main);
        audio.free();
    }
    // Runs the UI loop for a while, in real time.
    static void runFor(std::chrono::milliseconds wait) {
        QTimer::singleShot(static_cast<int>(wait.count()), &application(), [] { QApplication::exit(0); });
        QApplication::exec();
    }
};

// FFmpeg's player on the same file and output; its CPU seconds and wall seconds once it ends.
class Ffplay {
public:
    explicit Ffplay(const std::string& file) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0) env.emplace_back(*e);
        env.emplace_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", file};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        auto start = Clock::now();
        if (posix_spawnp(&pid_, "ffplay", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = 0;
            return;
        }
        waiter_ = std::thread([this, start] {
            rusage r{};
            int status = 0;
            if (wait4(pid_, &status, 0, &r) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                cpu_ = seconds(r.ru_utime) + seconds(r.ru_stime);
                wall_ = std::chrono::duration<double>(Clock::now() - start).count();
            }
        });
    }
    ~Ffplay() { finish(); }
    bool started() const { return pid_ != 0; }
    // Waits for it to end; the share of a core it took, or -1 when it failed.
    double share() {
        finish();
        return wall_ > 0 ? 100 * cpu_ / wall_ : -1;
    }

private:
    void finish() {
        if (waiter_.joinable()) waiter_.join();
    }
    pid_t pid_ = 0;
    std::thread waiter_;
    double cpu_ = 0, wall_ = 0;
};

void PlayMp3WithSpectrumInQtView(benchmark::State& state) {
    const std::string& file = beatMp3();
    if (file.empty()) {
        state.SkipWithError("this FFmpeg has no MP3 encoder");
        return;
    }
    Player player;
    if (!player.started) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    vd::MainWindow& main = player.main;
    vd::AudioPlayer& audio = player.audio;
    std::minstd_rand random(15);
    vd::ui::Colour colour = 0xffff;
    vd::AudioPlayer::Handle stream = 0;
    // The transport's two timers: the spectrum every 40 ms, and every second the
    // position, a new bar colour and the end of the track.
    main.时钟画频谱.onTick = [&] { audio.drawSpectrum(main.画板频谱, stream, 0, 0, colour); };
    main.时钟播放.onTick = [&] {
        main.透明标签开始时间.setText(audio.positionText(stream));
        main.滚动条进度.setPosition(static_cast<int>(audio.bytesToSeconds(stream, audio.position(stream))));
        colour = vd::ui::rgb(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                             static_cast<int>(random() % 256));
        if (audio.isActive(stream) == 0) QApplication::exit(0);
    };
    Player::runFor(std::chrono::milliseconds(500));  // the window's first paints are start-up, not playing

    for (auto _ : state) {
        stream = audio.createStream(file);
        Ffplay ffplay(file);
        if (!ffplay.started()) {
            state.SkipWithError("ffplay did not start: install the ffmpeg package");
            break;
        }
        Usage before = Usage::now();
        audio.play(stream);
        main.时钟画频谱.setInterval(40);
        main.时钟播放.setInterval(1000);
        QApplication::exec();
        Usage after = Usage::now();
        main.时钟画频谱.setInterval(0);
        main.时钟播放.setInterval(0);
        audio.freeStream(stream);
        stream = 0;

        Shares ours(before, after);
        double baseline = ffplay.share();
        state.counters["wall_s"] = ours.wall;
        state.counters["process_percent"] = ours.process;  // goal < 1 and < ffplay_percent
        state.counters["ui_thread_percent"] = ours.ui;
        state.counters["other_threads_percent"] = ours.process - ours.ui;
        state.counters["wakeups_per_s"] = ours.wakeupsPerSecond;
        state.counters["ffplay_percent"] = baseline;
        state.counters["share_of_ffplay"] = baseline > 0 ? ours.process / baseline : 0;
        state.counters["wakeup_floor_percent"] = wakeUpFloor(ours.wakeupsPerSecond, std::chrono::seconds(5));
    }
}

void IdleAfterStartUp(benchmark::State& state) {
    Player player;
    if (!player.started) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    constexpr auto kMeasure = std::chrono::seconds(10);
    Player::runFor(std::chrono::milliseconds(3000));  // start-up settles
    for (auto _ : state) {
        Usage before = Usage::now();
        Player::runFor(kMeasure);
        Shares idle(before, Usage::now());

        // The baseline: an output left running with nothing to play, on the same
        // driver. The dummy driver has one output: when it is taken, it is the
        // engine's own that runs while nothing plays, and that is the baseline.
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void*, Uint8* bytes, int size) { std::memset(bytes, 0, static_cast<std::size_t>(size)); };
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device != 0) SDL_PauseAudioDevice(device, 0);
        Usage withOutput = Usage::now();
        Player::runFor(kMeasure);
        Shares running(withOutput, Usage::now());
        if (device != 0) SDL_CloseAudioDevice(device);

        state.counters["idle_percent"] = idle.process;  // goal < 0.1
        state.counters["idle_wakeups_per_s"] = idle.wakeupsPerSecond;
        state.counters["running_output_percent"] = running.process;
        state.counters["running_output_wakeups_per_s"] = running.wakeupsPerSecond;
        state.counters["baseline_is_engine_output"] = device == 0 ? 1 : 0;
    }
}

BENCHMARK(PlayMp3WithSpectrumInQtView)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(IdleAfterStartUp)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace
