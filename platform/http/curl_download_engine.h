// The download engine on libcurl: one thread drives every transfer through one
// multi handle and delivers the events; calls from other threads are handed to
// it and wait for their result. libcurl is loaded by that thread with the first
// transfer; where it cannot be, every transfer fails to start.
#pragma once

#include "platform/http/download_engine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vd::http {

struct CurlModule;

class CurlDownloadEngine final : public DownloadEngine {
public:
    CurlDownloadEngine();
    // Aborts every transfer (their files stay) and ends the thread.
    ~CurlDownloadEngine() override;
    CurlDownloadEngine(const CurlDownloadEngine&) = delete;
    CurlDownloadEngine& operator=(const CurlDownloadEngine&) = delete;

    void startEngine(int, int, int) override;
    Downloader newDownloader() override;
    bool startDownload(Downloader downloader, const DownloadParams& params) override;
    bool stopDownload(Downloader downloader, std::string& resumeState, StopMode mode) override;
    bool resumeDownload(Downloader downloader, const DownloadParams& params, const std::string& resumeState) override;
    bool currentResumeState(Downloader downloader, std::string& resumeState) override;
    std::int64_t bytesDone(Downloader downloader) override;
    std::int64_t downloadSpeed(Downloader downloader) override;
    int downloaderId(Downloader downloader) override { return downloader.id; }
    void destroyDownloader(Downloader downloader) override;

private:
    struct Slot;
    struct PendingEvent {
        int id;
        int code;
        std::int64_t number1;
        std::int64_t value;
        DownloadEventCallback callback;
        std::int64_t number2 = 0;
    };

    void ensureStarted();
    bool onEngineThread() const;
    // Runs work on the engine's thread and waits for it; false when the engine is ending.
    bool runOnEngine(const std::function<void()>& work);
    std::shared_ptr<Slot> find(int id);
    void run();
    // Engine thread only, from here on.
    // Loads libcurl and makes the multi handle the first time; false when there is none.
    bool ensureMulti();
    bool begin(Slot& slot, const DownloadParams& params, const std::string* resumeState);
    void end(Slot& slot);
    void collect(Slot& slot);
    void takeFinished();
    void deliver();
    // Wakes the engine thread to look at its tasks; any thread.
    void wake();

    std::mutex lock_;  // downloaders_, tasks_, quit_, multi_; never held while calling out
    std::map<int, std::shared_ptr<Slot>> downloaders_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    // Wakes the engine thread while it has no multi handle to wait on.
    std::condition_variable woken_;
    std::atomic<int> nextId_{1};
    // Made by the engine thread with the first transfer, so that libcurl is neither loaded nor set up
    // before a transfer needs it, nor on the thread that made the engine. Written under lock_ by the
    // engine thread, which alone reads it without the lock.
    void* multi_ = nullptr;            // a CURLM
    const CurlModule* lib_ = nullptr;  // set with multi_, before it
    std::once_flag started_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    // Engine thread only.
    std::map<void*, std::shared_ptr<Slot>> active_;
    std::vector<PendingEvent> pending_;
};

}  // namespace vd::http
