// The downloading process of the kill-and-resume test: fetches a URL into
// `<final>.tmp` with the real engine and renames it to `<final>` when done.
// The first run keeps the transfer's resume state in a file; every later run
// goes on from it. Exit 0: the final file is there; 1: the download failed.
#include "platform/http/curl_download_engine.h"

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace {

std::mutex lock;
std::condition_variable arrived;
std::set<int> seen;

// False when the transfer failed first.
bool waitForEvent(int code) {
    std::unique_lock hold(lock);
    arrived.wait(hold, [&] { return seen.count(code) || seen.count(vd::http::download_event::kFailed); });
    return seen.count(code) > 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string url = argv[1], finalFile = argv[2], stateFile = argv[3];
    const std::string tmp = finalFile + ".tmp";
    if (std::filesystem::exists(finalFile)) return 0;

    vd::http::CurlDownloadEngine engine;
    engine.startEngine(20480, 0, 0);
    vd::http::DownloadParams params;
    params.url = url;
    params.target = tmp;
    params.eventCallback = [](int code, std::int64_t, std::int64_t, std::int64_t, int) {
        {
            std::lock_guard hold(lock);
            seen.insert(code);
        }
        arrived.notify_all();
        return 0;
    };
    vd::http::Downloader d = engine.newDownloader();
    std::string state = readFile(stateFile);
    bool goOn = !state.empty();
    if (!goOn) {
        // As the player does when it saves its list: stop, keep the state, go on.
        engine.startDownload(d, params);
        if (!waitForEvent(vd::http::download_event::kTotalSize)) return 1;
        goOn = engine.stopDownload(d, state, vd::http::StopMode::KeepForResume);  // false: it has already finished
        if (goOn) {
            std::ofstream(stateFile + ".new", std::ios::binary) << state;
            std::filesystem::rename(stateFile + ".new", stateFile);
        }
    }
    if (goOn) {
        {
            std::lock_guard hold(lock);
            seen.clear();
        }
        if (!engine.resumeDownload(d, params, state)) return 1;
    }
    if (!waitForEvent(vd::http::download_event::kFinished)) return 1;
    std::error_code error;
    std::filesystem::create_hard_link(tmp, finalFile, error);
    if (error) return 1;
    std::filesystem::remove(tmp);
    return 0;
}
