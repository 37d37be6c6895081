// Memory after an hour of use, on the fake clock: the player with its online
// and downloads modules, headless, against the stand-in server on 127.0.0.1.
// Each cycle is two simulated minutes of use: a local song opened from the
// playlist and played to its end on SDL's dummy output while the spectrum and
// progress timers fire, a catalogue page turned, a search with its
// suggestions, a notice from the server, a download added, finished and
// removed; the heartbeat, online-time and other timers fire as the clock moves.
// Resident memory (/proc/self/statm) and heap in use (mallinfo2) are read after
// a warm-up, after an idle simulated hour (the baseline: the same player
// started and logged in, doing nothing while the clock moves) and after an hour
// of use. Goal: the hour of use adds under 2 MiB of resident memory.
#include "bench/bench_application.h"
#include "common/hooks.h"
#include "common/ini.h"
#include "common/settings.h"
#include "downloads/download_manager.h"
#include "downloads/download_task.h"
#include "downloads/downloads_module.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "platform/http/curl_download_engine.h"
#include "platform/process/process.h"
#include "player/shell/player.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/memory_store.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kCycleSeconds = 120;  // simulated time of one cycle, besides the wait for a song's end
constexpr int kWarmUpCycles = 5;
constexpr double kSongSeconds = 5;  // real seconds: the dummy output plays in real time
constexpr int kSongs = 4;

struct Memory {
    double residentKiB = 0;
    double heapKiB = 0;
    static Memory now() {
        Memory m;
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        m.residentKiB = static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024;
        m.heapKiB = static_cast<double>(mallinfo2().uordblks) / 1024;
        return m;
    }
};

// The player as the program builds it, over the headless loop and desktop.
struct Soak {
    std::unique_ptr<vd::test::DevServerProcess> serverProcess = std::make_unique<vd::test::DevServerProcess>();
    vd::test::DevServerProcess& server = *serverProcess;
    vd::hooks::FakeClock clock{vd::DateTime{2026, 12, 12, 9, 0, 0}};
    vd::ui::HeadlessLoop loop{clock};
    vd::ui::ScriptedDesktop desktop;
    vd::test::TempDir dir;
    fs::path software = fs::path(dir.path()) / "software";
    fs::path center = software / "center";
    vd::secret::MemoryStore keyring;
    vd::online::ChannelLink link;
    vd::online::OnlineModule online{link};
    vd::http::CurlDownloadEngine engine;
    std::unique_ptr<vd::downloads::DownloadsModule> downloads;
    vd::PlayerWindows windows;
    std::unique_ptr<vd::Player> player;
    std::vector<std::string> songs;
    std::string failure;
    int cycle = 0;

    vd::MainWindow& main() { return windows.mainWindow; }
    bool waitFor(const std::function<bool()>& done) { return loop.pumpUntil(done, 20s); }
    void type(vd::ui::EditBox& edit, const std::string& text) {
        edit.focusIn();
        edit.userTyped(text);
        edit.focusOut();
    }
    bool fail(std::string why) {
        failure = std::move(why);
        return false;
    }

    bool start() {
        if (!server.running()) return fail("the stand-in server did not start: " + server.error());
        fs::create_directories(center);
        vd::settings::set("server.host", "127.0.0.1");
        vd::settings::set("server.port", std::to_string(server.tcpPort()));
        vd::settings::set("server.web_port", std::to_string(server.webPort()));
        vd::settings::set("audio.driver", "dummy");
        vd::secret::setStore(&keyring);
        // The launcher's place holds a stand-in that the start ends, as it ends the launcher.
        const fs::path launcher = software / "岚川VEdodor";
        fs::copy_file("/bin/sleep", launcher);
        const int launcherId = vd::process::startDetached(launcher.string(), {"600"});
        vd::ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcherId));
        // MP3s, decoded as the real player decodes its songs.
        for (int i = 0; i < kSongs; ++i) {
            songs.push_back(dir.file("歌" + std::to_string(i) + ".mp3"));
            if (!vd::test::encodeBeatMp3(songs.back(), kSongSeconds)) return fail("this FFmpeg cannot encode MP3");
        }

        downloads = std::make_unique<vd::downloads::DownloadsModule>(engine, (center / "Data").string());
        player = std::make_unique<vd::Player>(
            windows, vd::PlayerSetup{.folder = center.string(), .modules = {&online, downloads.get()}});
        try {
            player->start();
            if (!waitFor([&] { return main().visible(); })) return fail("the main window never showed");
        } catch (const vd::hooks::ProcessExit&) {
            return fail("the player ended at its start");
        }
        ::waitpid(launcherId, nullptr, 0);
        if (!waitFor([&] { return online.pages().listView(1)->rowCount() > 0; })) return fail("no catalogue page came");
        type(main().编辑框帐号, "demo2014");
        type(main().编辑框密码, "demo123456");
        main().图形按钮登录.click();
        if (!waitFor([&] { return player->state().loggedIn.load(); })) return fail("the login failed");
        if (!waitFor([&] { return !player->state().albumChart.get().empty(); })) return fail("no album chart came");
        desktop.answerPaths(songs);
        main().按钮打开.click();
        if (player->playlists().playlist.get().size() != songs.size()) return fail("the songs were not added");
        return true;
    }

    // Moves the clock on by ms in steps of the spectrum timer's period.
    void advance(std::uint64_t ms, std::uint64_t step = 40) {
        for (std::uint64_t done = 0; done < ms; done += step) {
            loop.advance(step);
            loop.pump();
        }
    }

    bool playSong() {
        const int entry = cycle % kSongs;
        windows.mainWindow.树形列表框歌曲专辑.clickCell(entry + 2, player->catalogue().treeColumns[3]);
        if (!waitFor([&] {
                loop.advance(40);  // the request waits a second before it opens the song
                return player->transport().playbackActive() && player->transport().mediaKind() == vd::MediaKind::Audio;
            }))
            return fail("song " + std::to_string(entry) + " did not play");
        return true;
    }

    // The song plays on, in real time, to its end; the progress timer then sees it end.
    bool finishSong() {
        vd::AudioPlayer& audioPlayer = player->audio();
        if (!waitFor([&] { return audioPlayer.isActive(player->transport().audioStream()) == vd::audio::Stopped; }))
            return fail("the song did not end");
        advance(1000);
        if (player->transport().playbackActive()) return fail("the end of the song was not seen");
        return true;
    }

    bool turnPage() {
        const int list = 1 + cycle % 5;
        main().选择夹副.userChose(list);
        auto& next = main().图形按钮最新下一页;
        if (next.enabled()) next.click();
        else main().图形按钮最新上一页.click();
        return waitFor([&] { return online.pages().listView(list)->rowCount() > 0; }) || fail("no page came");
    }

    bool search() {
        static const char* const words[] = {"最强", "舞曲", "夜", "DJ"};
        auto& results = windows.searchResultsWindow.列表框搜索;
        main().编辑框搜索.focusIn();
        main().编辑框搜索.userTyped(words[cycle % 4]);
        waitFor([&] { return main().列表框显示搜索.count() > 0; });
        const std::size_t boxes = desktop.boxes().size();
        main().按钮搜索.click();
        return waitFor([&] { return results.count() > 0 || desktop.boxes().size() > boxes; }) ||
               fail("the search had no answer");
    }

    bool notice() {
        windows.noticeWindow.hide();
        if (server.pushNotice("今日公告", "第" + std::to_string(cycle) + "次公告") != 1)
            return fail("the notice was not sent");
        return waitFor([&] { return windows.noticeWindow.visible(); }) || fail("the notice was not shown");
    }

    bool download() {
        const auto chart = player->state().albumChart.get();
        const std::string url = chart[static_cast<std::size_t>(cycle) % chart.size()].coverUrl;
        auto& tasks = downloads->manager().downloadTasks();
        vd::ui::setClipboardText(url);
        windows.newDownloadWindow.show();
        windows.newDownloadWindow.按钮_立即下载.click();
        if (tasks.size() != 1) return fail("no download task for " + url);
        if (!waitFor([&] { return tasks[0].下载状态 == vd::downloads::kFinished; }))
            return fail("the download did not finish");
        auto& info = windows.infoCenterWindow;
        info.超级列表框1.clickCell(1, 1);
        desktop.answer(1);  // with its file
        info.图形按钮_删除.click();
        return tasks.empty() || fail("the task was not removed");
    }

    // Two simulated minutes of use.
    bool useCycle() {
        if (!playSong()) return false;
        advance(static_cast<std::uint64_t>(kCycleSeconds) * 1000);
        if (!turnPage() || !search() || !notice() || !download() || !finishSong()) return false;
        ++cycle;
        return true;
    }
};

void MemoryAfterAnHourOfUse(benchmark::State& state) {
    auto* soak = new Soak;  // never freed: threads nobody joins may still reach the player, as in the program
    for (auto _ : state) {
        const Memory before = Memory::now();
        if (!soak->start()) {
            state.SkipWithError(soak->failure.c_str());
            break;
        }
        bool ok = true;
        for (int i = 0; ok && i < kWarmUpCycles; ++i) ok = soak->useCycle();
        const Memory warm = Memory::now();

        // The baseline: an idle hour.
        const std::uint64_t idleFrom = soak->clock.elapsedMs();
        soak->advance(3600 * 1000, 100);
        const double idleHours = static_cast<double>(soak->clock.elapsedMs() - idleFrom) / 3.6e6;
        const Memory idle = Memory::now();

        const std::uint64_t useFrom = soak->clock.elapsedMs();
        while (ok && soak->clock.elapsedMs() - useFrom < 3600 * 1000) ok = soak->useCycle();
        const double useHours = static_cast<double>(soak->clock.elapsedMs() - useFrom) / 3.6e6;
        const Memory used = Memory::now();
        if (!ok) {
            state.SkipWithError(soak->failure.c_str());
            break;
        }
        const double useGrowth = (used.residentKiB - idle.residentKiB) / useHours;
        const double idleGrowth = (idle.residentKiB - warm.residentKiB) / idleHours;
        state.counters["start_warmup_rss_KiB"] = warm.residentKiB - before.residentKiB;
        state.counters["rss_KiB"] = used.residentKiB;
        state.counters["idle_hour_rss_growth_KiB"] = idleGrowth;
        state.counters["use_hour_rss_growth_KiB"] = useGrowth;  // goal < 2048
        state.counters["idle_hour_heap_growth_KiB"] = (idle.heapKiB - warm.heapKiB) / idleHours;
        state.counters["use_hour_heap_growth_KiB"] = (used.heapKiB - idle.heapKiB) / useHours;
        state.counters["heap_in_use_KiB"] = used.heapKiB;
        // Of what the start and the first minutes took, how much an hour of use adds again.
        state.counters["growth_vs_first_minutes"] = useGrowth / (warm.residentKiB - before.residentKiB);
        state.counters["cycles"] = soak->cycle;
        state.counters["simulated_use_min"] = useHours * 60;
    }
    soak->player->audio().stop(soak->player->transport().audioStream());
    soak->link.disconnect();
    soak->serverProcess.reset();
    std::error_code ignored;
    fs::remove_all(soak->dir.path(), ignored);  // the process ends without its destructors
}

BENCHMARK(MemoryAfterAnHourOfUse)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// One song played to its end again and again, as on repeat: the heap and the
// resident memory per play after the first plays. Goal: flat.
void ReplaySongInThePlayer(benchmark::State& state) {
    constexpr int kWarmPlays = 5, kPlays = 40;
    auto* soak = new Soak;  // never freed, as above
    for (auto _ : state) {
        if (!soak->start()) {
            state.SkipWithError(soak->failure.c_str());
            break;
        }
        bool ok = true;
        auto play = [&] { ok = ok && soak->playSong() && soak->finishSong(); };
        for (int i = 0; i < kWarmPlays; ++i) play();
        ::malloc_trim(0);
        const Memory first = Memory::now();
        for (int i = 0; i < kPlays; ++i) play();
        ::malloc_trim(0);
        const Memory last = Memory::now();
        if (!ok) {
            state.SkipWithError(soak->failure.c_str());
            break;
        }
        state.counters["heap_growth_bytes_per_play"] = (last.heapKiB - first.heapKiB) * 1024 / kPlays;
        state.counters["rss_growth_bytes_per_play"] = (last.residentKiB - first.residentKiB) * 1024 / kPlays;
        state.counters["heap_in_use_KiB"] = last.heapKiB;
    }
    soak->link.disconnect();
    soak->serverProcess.reset();
    std::error_code ignored;
    fs::remove_all(soak->dir.path(), ignored);
}

BENCHMARK(ReplaySongInThePlayer)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

// Pictures with texts need a QGuiApplication; the loop stays the headless one.
int main(int argc, char** argv) {
    vd::bench::application("soak_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    // Threads nobody joins may still reach the player, which is never freed.
    std::_Exit(0);
}
