// The launcher's update of the player: the page's latest version against the
// player executable's, the package downloaded, checked and unpacked over the
// player's folder, and the player started.
//
// Threads: the check and the download start run on one-shot threads; the
// package events come on the download engine's thread and are posted to the
// UI thread, which hands the installation to a one-shot thread of its own; the
// progress runs on the UI thread's timer ticks.
#pragma once

#include "launcher/launcher_paths.h"
#include "launcher/updater_window.h"
#include "platform/http/download_engine.h"
#include "platform/http/package_download.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vd::launcher {

// Starts a program detached and without a shell, in a working folder; its id, 0 on failure.
using StartProgram = std::function<int(const std::string& program, const std::string& folder)>;

class PlayerUpdate {
public:
    PlayerUpdate(UpdaterWindow& window, http::DownloadEngine& engine, LauncherPaths paths, StartProgram start);

    // The entry's globals: a new downloader, the parameter record at its initial values.
    void createGlobals();
    // What an orderly end releases.
    void releaseGlobals();
    void bind();

    // Thread bodies.
    void checkForUpdate();
    void downloadUpdatePackage();
    void installUpdatePackage(std::int64_t finishedBytes);
    // 时钟1's tick; UI thread.
    void showUpdateProgress();

    http::Downloader packageDownloader() const { return package_.downloader(); }

private:
    void deleteLeftoverPackages();
    void startPlayer();
    // A package that could not be fetched: a message saying so, then the installed player.
    void reportFailedDownload(const http::DownloadFailure& failure);

    UpdaterWindow& window_;
    const LauncherPaths paths_;
    const StartProgram start_;
    http::PackageDownload package_;
    std::string packageUrl_;
};

// The message of a package that could not be fetched, with the reason where one is known.
std::string failedDownloadText(const http::DownloadFailure& failure);

// "文件大小：" with the bytes in units of 1,024,000 to two decimals, and "MB".
std::string packageSizeText(std::int64_t bytes);

}  // namespace vd::launcher
