/*
 * Runs the player update. checkForUpdate recovers cut-short unpacks, reads the local and published
 * versions, and then either starts the player or spawns the package download. The download object
 * reports back through three callbacks: the size label, the install and the failure message. A
 * one-second timer repaints the progress. Every path that ends in starting the player goes through
 * start_, and createGlobals must run before the download starts.
 */
#include "launcher/player_update.h"

#include "common/file_cause.h"
#include "common/hooks.h"
#include "common/paths.h"
#include "common/progress_text.h"
#include "common/settings.h"
#include "common/update_page.h"
#include "launcher/update_page_fetch.h"
#include "platform/process/file_version.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"
#include "platform/ui/loop.h"
#include "platform/zip/extract.h"
#include "platform/zip/package_check.h"
#include "platform/zip/unpack_work.h"

#include <cmath>
#include <cstdio>

namespace vd::launcher {
namespace {

const char* const kInstallFailedText = "更新过程解压出错，请在‘软件目录\\center’中手动解压，谢谢";
const char* const kTitle = "温馨提示：";

// An unknown cause gives an empty reason.
std::string failureReason(const http::DownloadFailure& failure) {
    switch (failure.cause) {
    case http::FailureCause::HttpStatus: return "服务器返回" + std::to_string(failure.httpStatus);
    case http::FailureCause::Unreachable: return "无法连接服务器";
    case http::FailureCause::TimedOut: return "连接超时";
    case http::FailureCause::TooLarge: return "更新包过大";
    case http::FailureCause::NotWritten: {
        // The write's own cause when it is known: a full disk, a read-only one, no permission.
        const FileCause cause = causeOfErrno(failure.fileError, FileCause::NotWritten);
        return cause == FileCause::NotWritten ? "无法写入更新包" : "无法写入更新包：" + std::string(causeText(cause));
    }
    case http::FailureCause::NotWeb: return "下载地址无效";
    case http::FailureCause::Unknown: break;
    }
    return {};
}

}  // namespace

std::string failedDownloadText(const http::DownloadFailure& failure) {
    const std::string reason = failureReason(failure);
    // Without a reason, the text carries no parentheses.
    return reason.empty() ? "更新包下载失败，将启动当前版本" : "更新包下载失败（" + reason + "），将启动当前版本";
}

std::string packageSizeText(std::int64_t bytes) {
    // Divides by 1024000, so 2048000 bytes is 2 before rounding to two places.
    return "文件大小：" + roundedText(static_cast<double>(bytes) / 1024000.0, 2) + "MB";
}

// The callbacks capture this, so package events are handled by this object's own methods.
PlayerUpdate::PlayerUpdate(UpdaterWindow& window, http::DownloadEngine& engine, LauncherPaths paths, StartProgram start)
    : window_(window), paths_(std::move(paths)), start_(std::move(start)),
      package_(engine, {.onSize = [this](std::int64_t size) { window_.标签文件大小.setText(packageSizeText(size)); },
                        .install = [this](std::int64_t finishedBytes) { installUpdatePackage(finishedBytes); },
                        .onFailure = [this](http::DownloadFailure failure) { reportFailedDownload(failure); }}) {}

void PlayerUpdate::createGlobals() { package_.newDownloader(); }

void PlayerUpdate::releaseGlobals() {
    package_.destroyDownloader();
    packageUrl_.clear();
}

void PlayerUpdate::bind() {
    window_.时钟1.onTick = [this] { showUpdateProgress(); };
}

void PlayerUpdate::deleteLeftoverPackages() {
    // Every zip in the center folder goes, not only the package. Failed removals are ignored.
    for (const std::string& name : process::findFiles(paths_.center(), "*.zip"))
        std::remove(paths::join(paths_.center(), name).c_str());
}

void PlayerUpdate::startPlayer() { start_(paths_.player(), paths_.center()); }

void PlayerUpdate::checkForUpdate() {
    // An install that was cut short is finished (or undone) before anything reads the player's files.
    zip::recoverInterruptedUnpacks(paths_.center());
    deleteLeftoverPackages();
    window_.编辑框更新说明.setText("正在检测最新版本。。。。");
    const std::string localVersion = process::fileVersion(paths_.player());
    // The version is appended to the label's existing text.
    window_.标签版本.setText(window_.标签版本.text() + localVersion);

    const std::string text =
        fetchUpdatePage(settings::text("update.page_url"), settings::text("update.fallback_page_url"));
    // Without an update page the launcher ends; the end is posted to the UI loop.
    if (text.empty()) {
        ui::skinnedMessageBox("请检查您的网络是否故障！", 0, "网络故障");
        ui::loop().post([] { hooks::endProgram(0); });
        return;
    }
    const UpdatePage page = readUpdatePage(text);
    window_.标签官方.setText(window_.标签官方.text() + page.playerVersion);
    window_.编辑框更新说明.setText(page.notes);
    packageUrl_ = page.playerPackageUrl;

    // Any string difference, older or newer, leads to a download.
    if (page.playerVersion == localVersion) startPlayer();
    else hooks::spawn([this] { downloadUpdatePackage(); });
}

void PlayerUpdate::downloadUpdatePackage() {
    // The timer drives showUpdateProgress once a second while the download runs.
    window_.时钟1.setInterval(1000);
    // An address that is not fetched fails as a download that cannot start.
    if (!package_.start(packageUrl_, paths_.package())) reportFailedDownload({http::FailureCause::NotWeb});
}

void PlayerUpdate::reportFailedDownload(const http::DownloadFailure& failure) {
    // The old player is whole: it runs on after the message.
    ui::skinnedMessageBox(failedDownloadText(failure), 0, kTitle);
    startPlayer();
}

void PlayerUpdate::installUpdatePackage(std::int64_t finishedBytes) {
    // The old player stays until the checked package is unpacked and moved into place.
    int error = 0;
    const zip::ExtractResult result =
        zip::packageIsIntact(paths_.package(),
                             {package_.size(), finishedBytes, settings::text("update.player_package_sha256")})
            ? zip::extractZip(paths_.package(), paths_.center(), {paths::fileName(paths_.player())}, &error)
            : zip::ExtractResult::Unreadable;
    // The errno from the extraction names the cause in the message.
    if (result == zip::ExtractResult::NotPlaced) {
        // A whole package that could not go in left the old files as they were: the old player runs on.
        ui::skinnedMessageBox("更新包无法安装（" + std::string(causeText(causeOfErrno(error, FileCause::NotWritten))) +
                                  "），将启动当前版本",
                              0, kTitle);
        startPlayer();
    } else if (result == zip::ExtractResult::Extracted) {
        startPlayer();
    } else {
        ui::skinnedMessageBox(kInstallFailedText, 0, kTitle);
    }
}

void PlayerUpdate::showUpdateProgress() {
    const double size = static_cast<double>(package_.size());
    const double done = static_cast<double>(package_.bytesDone());
    const double rate = static_cast<double>(package_.speed());
    const int position = progressPosition(done, size);
    window_.进度条EX1.setPosition(position);
    window_.标签下载速度.setText("下载速度：" + kilobytesText(rate) + " KB/S");
    window_.标签进度.setText(std::to_string(position) + "%  ");
    // Guards the division. A result of 0 seconds leaves the previous remaining-time text in place.
    if (size > 0 && rate > 0) {
        const auto seconds = static_cast<long long>(std::trunc((size - done) / rate));
        if (seconds != 0) window_.标签剩余时间.setText("剩余时间：" + std::to_string(seconds) + "秒");
    }
}

}  // namespace vd::launcher
