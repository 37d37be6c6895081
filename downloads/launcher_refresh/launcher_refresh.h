// The player's refresh of the launcher's files: right after start-up the
// launcher executable's version is compared with the one the update page
// names, and when they differ the launcher package is downloaded and unpacked
// over the software folder, with a thin strip showing the progress. The
// refreshed launcher takes effect at the next start.
//
// Threads: the check and the download start run on one-shot threads; the
// package events come on the download engine's thread and are posted to the
// UI thread, which hands the unpacking to a one-shot thread; the strip's timer
// ticks on the UI thread.
#pragma once

#include "platform/http/download_engine.h"
#include "platform/http/package_download.h"

#include <cstdint>
#include <string>

namespace vd {
class LauncherUpdateWindow;
class PlayerCore;
}  // namespace vd

namespace vd::downloads {

class LauncherRefresh {
public:
    LauncherRefresh(PlayerCore& player, http::DownloadEngine& engine);

    // The window's creation handler and its timer's tick.
    void bind();

    // The window's creation: the software folder found, the check started.
    void initLauncherUpdateWindow();
    // Thread bodies.
    void checkLauncherUpdate();
    void startLauncherDownload();
    void installLauncherPackage(std::int64_t finishedBytes);
    // 时钟1's tick; UI thread.
    void showLauncherDownloadProgress();
    void deleteLauncherZips();

    const std::string& launcherDir() const { return launcherDir_; }
    http::Downloader launcherDownloader() const { return package_.downloader(); }

private:
    std::string launcherPackage() const;
    void closeWindow();

    PlayerCore& player_;
    LauncherUpdateWindow& window_;
    std::string launcherDir_;
    std::string launcherPackageUrl_;
    http::PackageDownload package_;
};

}  // namespace vd::downloads
