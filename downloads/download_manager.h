// The download manager: one task per transfer in `downloadTasks`, shown as one
// row of the information centre's 超级列表框1 (task i is row i), the toolbar
// below it, the progress refresh, and what each engine event does to a task.
// Everything here runs on the UI thread; the engine's events are posted to it.
#pragma once

#include "downloads/download_task.h"
#include "platform/http/download_engine.h"
#include "platform/ui/controls/image_group.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vd {
class InfoCenterWindow;
class NewDownloadWindow;
}  // namespace vd

namespace vd::downloads {

class DownloadManager {
public:
    DownloadManager(InfoCenterWindow& info, NewDownloadWindow& dialog, http::DownloadEngine& engine);
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // The list's pictures and columns' events, the toolbar, the progress timer.
    void bind();

    // Appends a task for url into folder (ending in "/") and starts it.
    void createDownloadTask(const std::string& url, const std::string& folder, const std::string& fileName);
    // A task as the list file gives it back: not started, in its stored state.
    // It gets its transfer's record and a downloader of its own here.
    void addLoadedTask(DownloadTask task);
    // The record a transfer starts with; a task reloaded from the list file says so.
    http::DownloadParams paramsFor(const std::string& url, const std::string& target, bool reloaded);

    // An engine event of a task, on the UI thread: the tasks' callbacks post them here.
    // `fileError`: for a failure, the system's error number when the file was at fault.
    void handleDownloadEvent(int code, std::int64_t value, int objectId, std::int64_t fileError = 0);
    // 1-based index of the first task whose downloader has this id; 0 when none.
    int findDownloadTask(int objectId);

    void updateDownloadToolbar();
    void startTask();
    void pauseTask();
    void deleteDownloadTask();
    void openTaskFolder();
    void showNewDownloadDialog();
    void handleTaskDoubleClick();
    void handleTaskListKey(int keyCode);
    void onTaskSelectionChanged() { updateDownloadToolbar(); }
    void onInfoCenterHidden();
    void refreshDownloadProgress();

    // Called whenever a task is created, learns its size, pauses, fails, finishes
    // or goes: the list file keeps up with it. Once a list that holds the change
    // is on disk, the files `thenDelete` go and `written` runs on the UI thread.
    std::function<void(std::function<void()> written, std::vector<std::string> thenDelete)> onListChanged;

    // How running tasks are met when the list is written.
    enum class RunningTasks { Pause, KeepRunning };
    // The resume state each task is written with, in task order. A running
    // task is either paused, giving the state its stop leaves, or runs on and
    // gives the state it has now (empty when the engine has none).
    std::vector<std::string> resumeStates(RunningTasks running);

    std::vector<DownloadTask>& downloadTasks() { return downloadTasks_; }
    http::DownloadEngine& engine() { return engine_; }

private:
    // Sets selectedRow from the list; the task it names, or null when none is selected.
    DownloadTask* takeSelection();
    static void postEvent(std::weak_ptr<DownloadManager*> self, int code, std::int64_t value, int objectId,
                          std::int64_t fileError);
    void setRowPicture(int row, int picture);
    void finishTask(int index, std::int64_t value);
    void showPaused(int index);
    // Why a task stopped by itself; the list's tip names every such task.
    void setPauseReason(DownloadTask& task, std::string reason);
    void showPauseReasons();
    void listChanged(std::function<void()> written = {}, std::vector<std::string> thenDelete = {});
    // The transfer of a task made by createDownloadTask, once the list names it.
    void startTransfer(http::Downloader downloader);
    void removeTask(int index, std::vector<std::string> thenDelete = {});

    InfoCenterWindow& info_;
    NewDownloadWindow& dialog_;
    http::DownloadEngine& engine_;
    std::vector<DownloadTask> downloadTasks_;
    int selectedRow_ = 0;
    ui::ImageGroup rowPictures_;
    // Events posted to the UI thread reach the manager only while it lives.
    std::shared_ptr<DownloadManager*> self_;
};

}  // namespace vd::downloads
