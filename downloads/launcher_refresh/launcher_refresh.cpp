/*
 * Refreshes the launcher's files. When the window is created, a thread finishes interrupted
 * unpacks, clears old zips and compares the launcher's version with the one on the update page. On
 * a difference it shows the window and downloads the package through PackageDownload.
 * PackageDownload's install callback checks the package, unpacks it, and closes the window. The
 * timer meanwhile shows progress.
 */
#include "downloads/launcher_refresh/launcher_refresh.h"

#include "common/hooks.h"
#include "common/paths.h"
#include "common/progress_text.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/update_page.h"
#include "platform/http/http_get.h"
#include "platform/process/file_version.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"
#include "platform/ui/loop.h"
#include "platform/zip/extract.h"
#include "platform/zip/package_check.h"
#include "platform/zip/unpack_work.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/launch_handshake.h"
#include "player/shell/player_windows.h"

#include <cstdio>

namespace vd::downloads {
namespace {

const char* const kLauncherName = "岚川VEdodor";
const char* const kLauncherPackage = "岚川VEdodor2.zip";

}  // namespace

LauncherRefresh::LauncherRefresh(PlayerCore& player, http::DownloadEngine& engine)
    : player_(player), window_(player.windows().launcherUpdateWindow),
      package_(engine, {.install = [this](std::int64_t finishedBytes) { installLauncherPackage(finishedBytes); }}) {}

void LauncherRefresh::bind() {
    // The downloader is made at bind, before the window's creation starts the check.
    package_.newDownloader();
    window_.onCreate = [this] { initLauncherUpdateWindow(); };
    window_.时钟1.onTick = [this] { showLauncherDownloadProgress(); };
}

std::string LauncherRefresh::launcherPackage() const { return paths::join(launcherDir_, kLauncherPackage); }

void LauncherRefresh::initLauncherUpdateWindow() {
    // The software folder is the run directory up to its last "/".
    launcherDir_ = textBeforeLast(player_.state().runDirectory, "/");
    hooks::spawn([this] { checkLauncherUpdate(); });
}

void LauncherRefresh::deleteLauncherZips() {
    // Every zip in the folder is removed, not only the package; std::remove's failures are
    // ignored.
    for (const std::string& name : process::findFiles(launcherDir_, "*.zip"))
        std::remove(paths::join(launcherDir_, name).c_str());
}

void LauncherRefresh::closeWindow() {
    // The timer is stopped here, but the window is destroyed on the UI thread, since closeWindow
    // is also called from threads.
    window_.时钟1.setInterval(0);
    ui::runOnUi([this] { window_.destroy(); });
}

void LauncherRefresh::checkLauncherUpdate() {
    // A refresh that was cut short is finished (or undone) before the launcher's version is read.
    zip::recoverInterruptedUnpacks(launcherDir_);
    deleteLauncherZips();
    const std::string localVersion = process::fileVersion(paths::join(launcherDir_, kLauncherName));
    const std::string url = settings::text("update.page_url");
    // The page is fetched at most twice; only if both fetches give empty text is the network error
    // shown.
    std::string text = updatePageText(http::get(url), false);
    if (text.empty()) text = updatePageText(http::get(url), false);
    if (text.empty()) {
        ui::skinnedMessageBox("请检查您的网络是否故障！", 0, "网络故障");
        terminateSelf();
    }
    const UpdatePage page = readUpdatePage(text);
    launcherPackageUrl_ = page.launcherPackageUrl;
    // Any difference in the version text, not only a newer version, starts the download.
    if (page.launcherVersion != localVersion) {
        window_.show();
        hooks::spawn([this] { startLauncherDownload(); });
    } else {
        closeWindow();
    }
}

void LauncherRefresh::startLauncherDownload() {
    package_.start(launcherPackageUrl_, launcherPackage());
    // The progress strip starts ticking once a second only after the download is started.
    window_.时钟1.setInterval(1000);
}

void LauncherRefresh::installLauncherPackage(std::int64_t finishedBytes) {
    // Unpacked only when whole; a failure is not reported and keeps the old files.
    if (zip::packageIsIntact(launcherPackage(),
                             {package_.size(), finishedBytes, settings::text("update.launcher_package_sha256")}))
        zip::extractZip(launcherPackage(), launcherDir_);
    deleteLauncherZips();
    closeWindow();
}

void LauncherRefresh::showLauncherDownloadProgress() {
    const double done = static_cast<double>(package_.bytesDone());
    // The same position drives both the bar and the percent label.
    const int position = progressPosition(done, static_cast<double>(package_.size()));
    window_.进度条EX1.setPosition(position);
    window_.标签下载速度.setText("下载速度：" + kilobytesText(static_cast<double>(package_.speed())) + " KB/S");
    window_.标签进度.setText("更新update程序 " + std::to_string(position) + "%  ");
}

}  // namespace vd::downloads
