// The new-download dialog: fills itself from the clipboard, the user record
// and the disk each time it is shown, and turns its URL, file name and folder
// into a download task. UI thread.
#pragma once

#include <string>
#include <vector>

namespace vd {
class PlayerCore;
namespace ui {
class Label;
}
}  // namespace vd

namespace vd::downloads {

class DownloadManager;

class NewDownloadDialog {
public:
    // `driveRoots` is filled when the information centre is created, before the dialog is shown.
    NewDownloadDialog(PlayerCore& player, DownloadManager& manager, const std::vector<std::string>& driveRoots);

    void bind();

    void prepareDownloadDialog();
    void startDownloadFromDialog();
    void browseStorageFolder();
    void onStorageFolderChanged();
    void cancelDownloadDialog();
    // Hides the window and refuses the close.
    bool onDownloadDialogClose();

    enum class InputCheck : int {
        Url = 1,            // checks `url` and writes the verdict into `label`
        VerdictLabels = 3,  // reads the two verdict labels
    };
    // True when the input passes.
    bool validateDownloadInput(InputCheck mode, const std::string& url, ui::Label* label);
    void fileNameFromUrl();
    void showDiskSpace(const std::string& path, ui::Label& label);
    // True when no file of that name is in the way, or the user had it removed.
    bool resolveSameName(const std::string& folder, const std::string& name);

private:
    PlayerCore& player_;
    DownloadManager& manager_;
    const std::vector<std::string>& driveRoots_;
};

}  // namespace vd::downloads
