// A stand-in for the download engine: it records what the manager asks of it,
// answers as the test sets it, and raises events as the engine would.
#pragma once

#include "platform/http/download_engine.h"

#include <functional>
#include <map>
#include <string>

namespace vd::test {

class StubEngine final : public http::DownloadEngine {
public:
    struct Downloader {
        http::DownloadParams params;
        int starts = 0;
        int stops = 0;
        std::string resumedWith;
        bool destroyed = false;
        std::int64_t bytes = 0;
        std::int64_t speed = 0;
    };

    void startEngine(int, int, int) override { ++engineStarts; }
    http::Downloader newDownloader() override {
        int id = nextId++;
        downloaders[id];
        return {id};
    }
    bool startDownload(http::Downloader d, const http::DownloadParams& params) override {
        Downloader& r = downloaders.at(d.id);
        r.params = params;
        ++r.starts;
        if (onStart) onStart(d.id);
        return true;
    }
    bool stopDownload(http::Downloader d, std::string& state, http::StopMode) override {
        Downloader& r = downloaders.at(d.id);
        ++r.stops;
        if (!stops) return false;
        state = "resume-" + std::to_string(d.id) + statePadding;
        return true;
    }
    bool resumeDownload(http::Downloader d, const http::DownloadParams& params, const std::string& state) override {
        Downloader& r = downloaders.at(d.id);
        r.params = params;
        r.resumedWith = state;
        return resumes;
    }
    bool currentResumeState(http::Downloader d, std::string& state) override {
        Downloader& r = downloaders.at(d.id);
        if (r.starts == 0 && r.resumedWith.empty()) return false;
        state = "current-" + std::to_string(d.id) + statePadding;
        return true;
    }
    std::int64_t bytesDone(http::Downloader d) override { return downloaders.at(d.id).bytes; }
    std::int64_t downloadSpeed(http::Downloader d) override { return downloaders.at(d.id).speed; }
    int downloaderId(http::Downloader d) override { return d.id; }
    void destroyDownloader(http::Downloader d) override { downloaders.at(d.id).destroyed = true; }

    // An event of downloader `id` through the callback it was started or resumed with.
    void raise(int id, int code, std::int64_t value = 0, std::int64_t number2 = 0) {
        downloaders.at(id).params.eventCallback(code, 0, value, number2, id);
    }

    std::map<int, Downloader> downloaders;
    int nextId = 101;
    int engineStarts = 0;
    bool stops = true;                    // what stopDownload answers
    bool resumes = true;                  // what resumeDownload answers
    std::function<void(int id)> onStart;  // as a transfer starts
    std::string statePadding;             // after each resume state given
};

}  // namespace vd::test
