// The download manager with the information centre and the download dialog as
// one module of the player. The engine is handed in: the program's own, or a
// stand-in in tests. The user's exits and the orderly end save the list.
#pragma once

#include "player/module.h"

#include <memory>
#include <string>

namespace vd::http {
class DownloadEngine;
}

namespace vd::downloads {

class DownloadListFile;
class DownloadManager;
class InfoCenter;
class NewDownloadDialog;

class DownloadsModule final : public PlayerModule {
public:
    // `dataFolder` holds the list file and the resume files; "Data" is below the current directory.
    explicit DownloadsModule(http::DownloadEngine& engine, std::string dataFolder = "Data");
    ~DownloadsModule() override;

    void bind(PlayerCore& player, ModuleCalls& calls) override;
    void userExit() override;
    void shutDown() override;

    DownloadManager& manager() { return *manager_; }
    InfoCenter& infoCenter() { return *infoCenter_; }
    NewDownloadDialog& dialog() { return *dialog_; }
    DownloadListFile& listFile() { return *listFile_; }

private:
    http::DownloadEngine& engine_;
    const std::string dataFolder_;
    std::unique_ptr<DownloadManager> manager_;
    std::unique_ptr<DownloadListFile> listFile_;
    std::unique_ptr<InfoCenter> infoCenter_;
    std::unique_ptr<NewDownloadDialog> dialog_;
};

}  // namespace vd::downloads
