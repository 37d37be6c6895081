// A player's download list as a process of its own, for the kill test: the
// downloads module over the real engine, its list folder "Data" below the
// current directory, the UI loop headless. Each run reports the tasks that
// its start brought back, then makes the two tasks where they are missing
// and starts every paused one, and ends with status 0 when every task has finished.
//
//   download_list_child <small URL> <big URL> <report file>
//
// Report lines (appended): "loaded <n> <state>..." at start, "created" once
// the list on disk holds both tasks, "done" at the end.
#include "downloads/download_list_file.h"
#include "downloads/download_manager.h"
#include "downloads/downloads_module.h"
#include "platform/http/curl_download_engine.h"
#include "player/shell/player.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void report(const std::string& file, const std::string& line) {
    std::ofstream out(file, std::ios::app);
    out << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string smallUrl = argv[1], bigUrl = argv[2], reportFile = argv[3];
    const std::string here = std::filesystem::current_path().string() + "/";
    vd::hooks::FakeClock clock;
    vd::ui::HeadlessLoop loop(clock);
    vd::ui::ScriptedDesktop desktop;
    vd::http::CurlDownloadEngine engine;
    vd::downloads::DownloadsModule module(engine);
    vd::PlayerWindows windows;
    vd::Player player(windows, vd::PlayerSetup{.folder = here, .modules = {&module}});
    player.bind();
    windows.infoCenterWindow.load();
    loop.pump();

    vd::downloads::DownloadManager& manager = module.manager();
    auto& tasks = manager.downloadTasks();
    std::string loaded = "loaded " + std::to_string(tasks.size());
    for (const auto& t : tasks) loaded += " " + std::to_string(t.下载状态);
    report(reportFile, loaded);

    vd::ui::ListView& list = windows.infoCenterWindow.超级列表框1;
    // A run killed between the two made only the first.
    if (tasks.size() < 1) manager.createDownloadTask(smallUrl, here, "small.bin");
    if (tasks.size() < 2) {
        manager.createDownloadTask(bigUrl, here, "big.bin");
        // Made is what the list on disk holds: until then no transfer has started.
        loop.pumpUntil([&] { return module.listFile().written(); }, std::chrono::seconds(30));
        report(reportFile, "created");
    }
    // The user starts what is paused: what the start brought back, and a
    // transfer whose connection dropped.
    auto startPaused = [&] {
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (tasks[i].下载状态 != vd::downloads::kPaused) continue;
            list.clickCell(static_cast<int>(i) + 1, 1);
            manager.startTask();
        }
    };
    auto finished = [&] {
        for (const auto& t : tasks)
            if (t.下载状态 != vd::downloads::kFinished) return false;
        return !tasks.empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!finished()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Say where each task stood, for the test's failure message.
            for (const auto& t : tasks) std::cerr << "task state " << t.下载状态 << "\n";
            return 1;
        }
        startPaused();
        loop.pumpUntil(finished, std::chrono::milliseconds(50));
    }
    report(reportFile, "done");
    module.shutDown();
    return 0;
}
