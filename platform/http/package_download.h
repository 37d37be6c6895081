// One update package fetched with the download engine, as the launcher's
// player update and the player's launcher refresh both fetch theirs: started
// from a web address into the package file, each engine event taken on the UI
// thread, the package's size kept, and the finished package handed to a
// one-shot thread that installs it.
#pragma once

#include "platform/http/download_engine.h"
#include "platform/http/download_failure.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vd::http {

class PackageDownload {
public:
    struct Handlers {
        // UI thread: the engine gave the package's size.
        std::function<void(std::int64_t size)> onSize;
        // A one-shot thread: the package is on disk, this many bytes.
        std::function<void(std::int64_t finishedBytes)> install;
        // A one-shot thread: the transfer failed, and why. None: a failure is not reported.
        std::function<void(DownloadFailure)> onFailure;
    };

    PackageDownload(DownloadEngine& engine, Handlers handlers);

    void newDownloader();
    void destroyDownloader();
    // From url into target. Code is fetched over http or https only: false,
    // with nothing started, for any other address.
    bool start(const std::string& url, const std::string& target);

    Downloader downloader() const { return downloader_; }
    std::int64_t size() const { return size_.load(); }
    // The bytes so far, the whole package once it has finished.
    std::int64_t bytesDone();
    std::int64_t speed();

private:
    // The engine's thread: calls into the engine wait for it, so the event is taken on the UI thread.
    int onEvent(int code, std::int64_t number1, std::int64_t value, std::int64_t number2);
    void takeEvent(int code, std::int64_t number1, std::int64_t value, std::int64_t number2);

    DownloadEngine& engine_;
    const Handlers handlers_;
    Downloader downloader_;
    DownloadParams params_;
    std::atomic<std::int64_t> size_{0};
    std::atomic<std::int64_t> finishedBytes_{0};
};

}  // namespace vd::http
