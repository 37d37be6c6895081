// The player's refresh of the launcher as a process of its own, for the kill
// test: the refresh module over the real engine, the player's folder the
// current directory (the launcher's folder is the one above), the UI loop
// headless. It may kill itself before one of the unpack's changes on disk.
//
//   launcher_refresh_child <update page URL> <n>
//
// n > 0: killed (SIGKILL) before the unpack's n-th change on disk, having said
// which. Otherwise, or when the unpack makes fewer changes, it ends with status
// 0 once the refresh is over, saying "steps <count>".
#include "common/hooks.h"
#include "common/settings.h"
#include "downloads/launcher_refresh/launcher_refresh.h"
#include "downloads/launcher_refresh/launcher_refresh_module.h"
#include "platform/http/curl_download_engine.h"
#include "platform/zip/unpack_steps.h"
#include "player/shell/player.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::atomic<int> steps{0};
int killAt = 0;

void onStep(const char* step, const std::string& path) {
    if (++steps != killAt) return;
    std::fprintf(stderr, "killed before step %d: %s %s\n", killAt, step, path.c_str());
    std::fflush(stderr);
    ::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    vd::settings::set("update.page_url", argv[1]);
    killAt = std::atoi(argv[2]);
    vd::zip::setStepHook(onStep);

    std::mutex lock;
    std::deque<std::thread> threads;
    vd::hooks::setSpawner([&](std::function<void()> task) {
        std::lock_guard hold(lock);
        threads.emplace_back(std::move(task));
    });
    const std::string here = std::filesystem::current_path().string();
    vd::hooks::FakeClock clock;
    vd::ui::HeadlessLoop loop(clock);
    vd::ui::ScriptedDesktop desktop;
    vd::http::CurlDownloadEngine engine;
    vd::downloads::LauncherRefreshModule module(engine);
    vd::PlayerWindows windows;
    vd::Player player(windows, vd::PlayerSetup{.folder = here, .modules = {&module}});
    player.state().runDirectory = here;
    player.bind();
    windows.launcherUpdateWindow.load(&windows.mainWindow);
    const bool over =
        loop.pumpUntil([&] { return windows.launcherUpdateWindow.destroyed(); }, std::chrono::seconds(60));
    if (!over) {
        // A thread may wait for the loop: nothing is joined.
        std::fprintf(stderr, "the refresh did not end, after %d steps\n", steps.load());
        std::_Exit(1);
    }
    for (;;) {
        std::thread next;
        {
            std::lock_guard hold(lock);
            if (threads.empty()) break;
            next = std::move(threads.front());
            threads.pop_front();
        }
        next.join();
    }
    std::printf("steps %d\n", steps.load());
    engine.destroyDownloader(module.refresh().launcherDownloader());
    vd::hooks::setSpawner(nullptr);
    return 0;
}
