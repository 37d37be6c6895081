// The information centre's own handlers: its creation (the engine, the drives,
// the saved list), the log-out, the online-time counter, the album-panel
// toggle and the saving of the download list. UI thread.
#pragma once

#include <string>
#include <vector>

namespace vd {
class PlayerCore;
struct ModuleCalls;
}  // namespace vd

namespace vd::downloads {

class DownloadListFile;
class DownloadManager;

class InfoCenter {
public:
    InfoCenter(PlayerCore& player, const ModuleCalls& calls, DownloadManager& manager, DownloadListFile& listFile);

    void bind();

    void initInfoCenter();
    void logOut();
    void countOnlineTime();
    void toggleAlbumPanel();
    // The list saved (mode 0) and the progress timer stopped; the ways out of
    // the program call it before the process ends.
    void saveDownloads();
    // The window's destroyed event: the list saved, then the program ends.
    void saveDownloadsAndExit();

    // The mounted filesystems in place of the drives, read at creation.
    const std::vector<std::string>& driveRoots() const { return driveRoots_; }
    void setDriveRoots(std::vector<std::string> roots) { driveRoots_ = std::move(roots); }

private:
    PlayerCore& player_;
    const ModuleCalls& calls_;
    DownloadManager& manager_;
    DownloadListFile& listFile_;
    std::vector<std::string> driveRoots_;
    int onlineSeconds_ = 0;
};

// seconds / 60 to the nearest tenth, without a fraction when whole: 90 gives 1.5, 120 gives 2.
std::string onlineMinutesTextOf(long long seconds);

}  // namespace vd::downloads
