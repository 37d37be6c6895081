/*
 * Creates the download parts when the player binds the module, wires them together, and saves the
 * list on both kinds of exit.
 */
#include "downloads/downloads_module.h"

#include "downloads/download_list_file.h"
#include "downloads/download_manager.h"
#include "downloads/info_center.h"
#include "downloads/new_download_dialog.h"
#include "player/module.h"
#include "player/shell/player_windows.h"

namespace vd::downloads {

DownloadsModule::DownloadsModule(http::DownloadEngine& engine, std::string dataFolder)
    : engine_(engine), dataFolder_(std::move(dataFolder)) {}

DownloadsModule::~DownloadsModule() = default;

void DownloadsModule::bind(PlayerCore& player, ModuleCalls& calls) {
    PlayerWindows& w = player.windows();
    // The manager is built first because the list file, the information centre and the dialog all
    // take it by reference. The dialog takes the drive roots the information centre reads when its
    // window is created.
    manager_ = std::make_unique<DownloadManager>(w.infoCenterWindow, w.newDownloadWindow, engine_);
    listFile_ = std::make_unique<DownloadListFile>(*manager_, dataFolder_);
    infoCenter_ = std::make_unique<InfoCenter>(player, calls, *manager_, *listFile_);
    dialog_ = std::make_unique<NewDownloadDialog>(player, *manager_, infoCenter_->driveRoots());
    // Each list change of the manager is handed to the list file's write. Both objects are owned
    // by this module.
    manager_->onListChanged = [list = listFile_.get()](std::function<void()> written,
                                                       std::vector<std::string> thenDelete) {
        list->write(std::move(written), std::move(thenDelete));
    };
    // Handlers are bound only once all four parts exist.
    manager_->bind();
    infoCenter_->bind();
    dialog_->bind();
}

void DownloadsModule::userExit() {
    // Guarded because bind may not have run yet.
    if (infoCenter_) infoCenter_->saveDownloads();
}

void DownloadsModule::shutDown() {
    if (infoCenter_) infoCenter_->saveDownloads();
}

}  // namespace vd::downloads
