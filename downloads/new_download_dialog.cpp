/*
 * Drives the new-download window. Showing it fills in the folder, the URL and the file name, and
 * folder edits refresh the disk-space label. Starting a download checks, in order, the URL, the
 * labels, the name, the storage folder, a same-name file and the folder's creation, then hands the
 * task to the manager. The verdicts are written into labels, and the VerdictLabels check reads
 * those labels back, so each label must be refreshed before that check.
 */
#include "downloads/new_download_dialog.h"

#include "common/ini.h"
#include "common/paths.h"
#include "downloads/download_manager.h"
#include "downloads/storage_folder.h"
#include "downloads/url_text.h"
#include "platform/ui/desktop.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <algorithm>
#include <filesystem>

namespace vd::downloads {

NewDownloadDialog::NewDownloadDialog(PlayerCore& player, DownloadManager& manager,
                                     const std::vector<std::string>& driveRoots)
    : player_(player), manager_(manager), driveRoots_(driveRoots) {}

void NewDownloadDialog::bind() {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    w.onShown = [this] { prepareDownloadDialog(); };
    w.onCloseRequest = [this] { return onDownloadDialogClose(); };
    w.按钮_立即下载.onClick = [this] { startDownloadFromDialog(); };
    w.按钮_更改目录.onClick = [this] { browseStorageFolder(); };
    w.按钮取消下载.onClick = [this] { cancelDownloadDialog(); };
    w.组合框_储存路径.onSelectionChanged = [this] { onStorageFolderChanged(); };
    w.组合框_储存路径.onTextChanged = [this] { onStorageFolderChanged(); };
}

void NewDownloadDialog::prepareDownloadDialog() {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    // Where it stands, but all of it on the screen, so its buttons can be reached.
    ui::Rect screen = ui::screenRect();
    ui::Rect r = w.rect();
    // Clamps the window onto the screen. On a screen 1920 wide, a window 400 wide at left 1700
    // moves to 1520. std::max keeps the upper bound at least the lower one when the window is
    // larger than the screen.
    w.move(std::clamp(r.left, screen.left, std::max(screen.left, screen.left + screen.width - r.width)),
           std::clamp(r.top, screen.top, std::max(screen.top, screen.top + screen.height - r.height)));
    UserRecord user = player_.state().currentUser.get();
    std::string url = ui::clipboardText();
    // Clipboard text is used only if "http" appears anywhere in it; otherwise the user's saved URL
    // is used.
    if (url.find("http") == std::string::npos) url = user.downloadUrl;
    // The saved folder comes first; otherwise the run directory with "/" is added as an item and
    // selected as the last one.
    if (!user.downloadFolder.empty()) {
        w.组合框_储存路径.setText(user.downloadFolder);
    } else {
        w.组合框_储存路径.addItem(player_.state().runDirectory + "/");
        w.组合框_储存路径.setSelection(static_cast<int>(w.组合框_储存路径.items().size()) - 1);
    }
    showDiskSpace(w.组合框_储存路径.text(), w.标签_磁盘空间);
    if (!url.empty()) {
        // The verdict label is set either way, but the URL goes into the box only when its verdict
        // is empty.
        if (validateDownloadInput(InputCheck::Url, url, &w.标签_错误提示)) w.编辑框_下载地址.setText(url);
        w.编辑框_文件名称.takeFocus();
    }
    // This reads the edit box, not the local url, so a rejected clipboard text leaves the name to
    // come from whatever the box held.
    fileNameFromUrl();
}

bool NewDownloadDialog::validateDownloadInput(InputCheck mode, const std::string& url, ui::Label* label) {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    // This mode ignores url: it passes when the disk label is not kBadPath and the error label is
    // empty.
    if (mode == InputCheck::VerdictLabels) return w.标签_磁盘空间.text() != kBadPath && w.标签_错误提示.text().empty();
    std::string verdict = urlVerdict(url);
    if (label) label->setText(verdict);
    return verdict.empty();
}

void NewDownloadDialog::fileNameFromUrl() {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    std::string url = w.编辑框_下载地址.text();
    if (!validateDownloadInput(InputCheck::Url, url, &w.标签_错误提示)) return;
    UserRecord user = player_.state().currentUser.get();
    w.编辑框_文件名称.setText(downloads::fileNameFromUrl(url, user.nextDownloadTitle, user.streamToken));
}

void NewDownloadDialog::showDiskSpace(const std::string& path, ui::Label& label) {
    // The label is left unchanged when no text is given for the path.
    if (auto text = diskSpaceText(path, driveRoots_)) label.setText(*text);
}

void NewDownloadDialog::browseStorageFolder() {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    std::string folder = ui::browseForFolder("保存文件");
    // The box takes the browse result before the empty check; a non-empty folder gets a trailing
    // "/".
    w.组合框_储存路径.setText(folder);
    if (folder.empty()) return;
    if (folder.back() != '/') w.组合框_储存路径.setText(folder += "/");
    showDiskSpace(folder, w.标签_磁盘空间);
}

void NewDownloadDialog::onStorageFolderChanged() {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    std::string folder = w.组合框_储存路径.text();
    // Removes one slash per pass until no "//" is left, so "a///b" becomes "a/b".
    for (std::size_t at; (at = folder.find("//")) != std::string::npos;) folder.erase(at, 1);
    w.组合框_储存路径.setText(folder);
    showDiskSpace(folder, w.标签_磁盘空间);
}

void NewDownloadDialog::startDownloadFromDialog() {
    NewDownloadWindow& w = player_.windows().newDownloadWindow;
    std::string folder = w.组合框_储存路径.text();
    // The folder is saved to the settings before any check runs.
    ini::writeText(player_.settingsFile(), "个人信息", "目录", folder);
    // What was typed since the window was shown is checked here too.
    std::string url = w.编辑框_下载地址.text();
    // The result is ignored; only the label it sets matters to the VerdictLabels check below.
    validateDownloadInput(InputCheck::Url, url, &w.标签_错误提示);
    showDiskSpace(folder, w.标签_磁盘空间);
    if (!validateDownloadInput(InputCheck::VerdictLabels, url, nullptr)) return;
    std::string name = w.编辑框_文件名称.text();
    if (std::string verdict = fileNameVerdict(name); !verdict.empty()) {
        w.标签_错误提示.setText(verdict);
        return;
    }
    // An empty or relative folder would be sought in the current directory, the
    // player's own: neither the same-name check nor the task may look there.
    std::optional<std::string> checked = storageFolder(folder);
    if (!checked) return;
    // The box shows the folder storageFolder settled on, and that folder is used from here on.
    if (*checked != folder) w.组合框_储存路径.setText(folder = *checked);
    if (!resolveSameName(folder, name)) return;
    if (!createFolders(folder)) return;
    manager_.createDownloadTask(url, folder, name);
    // The next title is cleared only after the task is created, so the next dialog derives the
    // name afresh.
    player_.state().currentUser.update([](UserRecord& u) { u.nextDownloadTitle.clear(); });
    w.hide();
}

bool NewDownloadDialog::resolveSameName(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string taken;
    // The finished name is checked before the ".tmp" name, and the first one found wins.
    // symlink_status counts a link even when its target is missing.
    for (std::string file : {folder + name, folder + name + ".tmp"}) {
        if (fs::exists(fs::symlink_status(file, error))) {
            taken = file;
            break;
        }
    }
    if (taken.empty()) return true;
    constexpr int kConfirm = 1;  // the first button
    int answer = ui::skinnedQuestionBox("存在同名文件，是否重新下载？", "温馨提示：", {"确认", "取消"});
    if (answer != kConfirm) return false;
    // Only the first name found is removed; success needs both a true result and no error.
    if (fs::remove(taken, error) && !error) return true;
    ui::skinnedMessageBox("覆盖同名文件失败，请检查！", ui::box_style::kOk, "覆盖失败");
    return false;
}

void NewDownloadDialog::cancelDownloadDialog() { player_.windows().newDownloadWindow.hide(); }

bool NewDownloadDialog::onDownloadDialogClose() {
    player_.windows().newDownloadWindow.hide();
    return false;
}

}  // namespace vd::downloads
