// Fetches a page as the player does and says, in one line, whether libcurl was
// mapped before and after. "download URL FILE": the download engine, started
// and asked about a downloader first, then one transfer into FILE:
// "<mapped once started> <transfer started> <closing event> <mapped after>".
// "get URL": http::get, then the request object:
// "<mapped before> <page got> <page got by a request object> <mapped after>".
#include "platform/http/curl_download_engine.h"
#include "platform/http/http_get.h"
#include "platform/http/request_object.h"

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

namespace {

const char* const kPage = "the page";

bool curlMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

int download(const std::string& url, const std::string& file) {
    std::mutex lock;
    std::condition_variable arrived;
    int closing = 0;
    vd::http::CurlDownloadEngine engine;
    engine.startEngine(20480, 0, 0);
    const vd::http::Downloader d = engine.newDownloader();
    // Answered by the engine's thread: it runs and has looked at its work.
    std::string state;
    engine.currentResumeState(d, state);
    const bool before = curlMapped();
    vd::http::DownloadParams params;
    params.url = url;
    params.target = file;
    params.eventCallback = [&](int code, std::int64_t, std::int64_t, std::int64_t, int) {
        if (code != vd::http::download_event::kFinished && code != vd::http::download_event::kFailed) return 0;
        std::lock_guard hold(lock);
        closing = code;
        arrived.notify_all();
        return 0;
    };
    const bool started = engine.startDownload(d, params);
    {
        std::unique_lock hold(lock);
        arrived.wait(hold, [&] { return closing != 0; });
    }
    std::ifstream in(file);
    std::string body;
    std::getline(in, body);
    if (closing == vd::http::download_event::kFinished && body != kPage) closing = -1;
    std::printf("%d %d %d %d\n", before, started, closing, curlMapped());
    return 0;
}

int get(const std::string& url) {
    const bool before = curlMapped();
    const bool got = vd::http::get(url) == kPage;
    std::string asked;
    if (auto object = vd::http::createRequestObject()) {
        object->open("GET", url);
        object->send("");
        asked = object->responseBody();
    }
    std::printf("%d %d %d %d\n", before, got, asked == kPage, curlMapped());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "download" && argc == 4) return download(argv[2], argv[3]);
    if (mode == "get" && argc == 3) return get(argv[2]);
    return 2;
}
