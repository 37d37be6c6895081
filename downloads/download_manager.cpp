/*
 * Keeps `downloadTasks_` and the list's rows in step, with task i shown in row i (counted from 1),
 * and drives both from the toolbar, the list's events, the progress timer and the engine's events.
 * The engine calls back on its own thread, so `postEvent` moves each event onto the UI loop and
 * reaches the manager through a weak pointer. `handleDownloadEvent` then applies it. Every change
 * that the list file must hold goes through `listChanged`, which hands off to `onListChanged` when
 * it is set. A new task's transfer starts only once a list naming it has been written.
 */
#include "downloads/download_manager.h"

#include "common/file_cause.h"
#include "common/paths.h"
#include "downloads/download_pictures.h"
#include "downloads/size_texts.h"
#include "downloads/storage_folder.h"
#include "downloads/task_files.h"
#include "downloads/url_text.h"
#include "platform/shell/open.h"
#include "platform/ui/loop.h"
#include "player/windows/info_center_window.h"
#include "player/windows/new_download_window.h"

#include <cmath>

namespace vd::downloads {
namespace {

// The key code that makes `handleTaskListKey` delete the selected task.
constexpr int kDeleteKey = 46;
// Removes the task; the engine itself never sends it.
constexpr int kEventReleased = 9;

// Columns as the list numbers them (from 1); the comments give the form's numbers.
constexpr int kNameColumn = 1;      // 0 文件名
constexpr int kSizeColumn = 2;      // 1 大小
constexpr int kProgressColumn = 3;  // 2 进度
constexpr int kSpeedColumn = 4;     // 3 速度
constexpr int kLeftColumn = 5;      // 4 剩余时间
constexpr int kElapsedColumn = 6;   // 5 已用时间

// Written into the speed and time-left cells when there is nothing to show there.
const std::string kBlank = " ";

// Why the engine stopped a transfer, for the list's tip; empty when the file
// was not at fault (the transfer may simply be started again). What stands at
// the transfer file's name is named, so that the user knows which file to mend.
std::string failureText(const DownloadTask& task, std::int64_t fileError) {
    // A zero error gives an empty reason, and `setPauseReason` takes an empty reason as clearing
    // the task's tip line.
    if (fileError == 0) return {};
    const FileCause cause = causeOfErrno(static_cast<int>(fileError), FileCause::NotWritten);
    std::string text(causeText(cause));
    // Only these two causes name the file, e.g. "<transfer file name> <cause text>，下载已暂停"; any
    // other cause gives just "<cause text>，下载已暂停".
    if (cause == FileCause::NotAFile || cause == FileCause::SecondName)
        text = paths::fileName(task.transferFile()) + " " + text;
    return text + "，下载已暂停";
}

}  // namespace

// `self_` holds a pointer to this manager, and callbacks keep only a weak pointer to it.
// `rowPictures_` gets one picture for each index from 0 to 4.
DownloadManager::DownloadManager(InfoCenterWindow& info, NewDownloadWindow& dialog, http::DownloadEngine& engine)
    : info_(info), dialog_(dialog), engine_(engine), self_(std::make_shared<DownloadManager*>(this)) {
    for (int i = 0; i < 5; ++i) rowPictures_.add(taskRowPicture(i));
}

// `self_` is declared last, so it is destroyed first. Events posted before this point find the
// weak pointer expired and do nothing.
DownloadManager::~DownloadManager() = default;

// A cell click and a selection change both refresh the toolbar for the row now selected.
void DownloadManager::bind() {
    ui::ListView& list = info_.超级列表框1;
    list.setImages(&rowPictures_);
    list.onCellClick = [this](int, int) { onTaskSelectionChanged(); };
    list.onSelectionChanged = [this] { onTaskSelectionChanged(); };
    list.onDoubleClick = [this](int, int) { handleTaskDoubleClick(); };
    list.onKey = [this](int code) { handleTaskListKey(code); };
    struct ToolButton {
        ui::Button& button;
        Tool tool;
        void (DownloadManager::*handler)();
    };
    // Each tool button gets its normal and hover picture, and a click calls its handler through
    // the pointer to member.
    for (ToolButton b : {ToolButton{info_.图形按钮_新建, Tool::New, &DownloadManager::showNewDownloadDialog},
                         ToolButton{info_.图形按钮_开始, Tool::Start, &DownloadManager::startTask},
                         ToolButton{info_.图形按钮_暂停, Tool::Pause, &DownloadManager::pauseTask},
                         ToolButton{info_.图形按钮_删除, Tool::Delete, &DownloadManager::deleteDownloadTask},
                         ToolButton{info_.图形按钮_目录, Tool::Folder, &DownloadManager::openTaskFolder}}) {
        b.button.setPicture(toolPicture(b.tool, false));
        b.button.setHoverPicture(toolPicture(b.tool, true));
        b.button.onClick = [this, handler = b.handler] { (this->*handler)(); };
    }
    info_.时钟更新进度.onTick = [this] { refreshDownloadProgress(); };
}

// Gives the transfer's record. Its `setting6` differs between new and reloaded tasks. The callback
// drops the engine's second number and passes `number2` on as the file error.
http::DownloadParams DownloadManager::paramsFor(const std::string& url, const std::string& target, bool reloaded) {
    http::DownloadParams params;
    params.setting1 = 4096;
    params.url = url;
    params.target = target;
    params.setting6 = reloaded ? 5 : 1;
    params.setting7 = 0;
    std::weak_ptr<DownloadManager*> self = self_;
    params.eventCallback = [self](int code, std::int64_t, std::int64_t value, std::int64_t number2, int objectId) {
        postEvent(self, code, value, objectId, number2);
        return 0;
    };
    return params;
}

// The engine calls from its own thread; tasks and rows are the UI thread's.
void DownloadManager::postEvent(std::weak_ptr<DownloadManager*> self, int code, std::int64_t value, int objectId,
                                std::int64_t fileError) {
    // The weak pointer is locked when the posted call runs, not when it is posted, so a manager
    // destroyed in between is never touched.
    ui::loop().post([self, code, value, objectId, fileError] {
        if (auto manager = self.lock()) (*manager)->handleDownloadEvent(code, value, objectId, fileError);
    });
}

// The task is marked running at once, so the toolbar offers Pause. Its engine transfer waits for
// `listChanged`. The target is `folder + fileName + ".tmp"`, and `folder` must end in "/".
void DownloadManager::createDownloadTask(const std::string& url, const std::string& folder,
                                         const std::string& fileName) {
    DownloadTask task;
    task.下载地址 = url;
    task.下载状态 = kRunning;
    task.保存路径 = folder;
    task.文件名称 = fileName;
    task.params = paramsFor(url, folder + fileName + ".tmp", false);
    task.downloader = engine_.newDownloader();
    downloadTasks_.push_back(task);
    ui::ListView& list = info_.超级列表框1;
    // `addRow` and `push_back` both append, so the new row's number is the new task's 1-based
    // index.
    int row = list.addRow({fileName, "", "", "", "", "00:00:00"});
    setRowPicture(row, kRunning);
    // In the list on disk before any byte of it is: a kill never leaves a
    // transfer file that no list names.
    std::weak_ptr<DownloadManager*> self = self_;
    // The downloader is captured rather than an index, because tasks can be removed before the
    // list is written, which shifts every index after them.
    listChanged([self, downloader = task.downloader] {
        if (auto manager = self.lock()) (*manager)->startTransfer(downloader);
    });
}

void DownloadManager::startTransfer(http::Downloader downloader) {
    // When no running task has this downloader, e.g. one paused or deleted before the write ended,
    // nothing starts.
    for (DownloadTask& task : downloadTasks_) {
        // Paused or deleted meanwhile, it waits for the user, or is gone.
        if (task.downloader == downloader && task.下载状态 == kRunning) engine_.startDownload(downloader, task.params);
    }
}

// Without `onListChanged` nothing is written: the files are deleted at once and `written` runs
// before this returns. A new task then starts immediately.
void DownloadManager::listChanged(std::function<void()> written, std::vector<std::string> thenDelete) {
    if (onListChanged) {
        onListChanged(std::move(written), std::move(thenDelete));
        return;
    }
    for (const std::string& file : thenDelete) deleteIfPresent(file);
    if (written) written();
}

// When `movedBeforeTheListKnew` holds for the transfer file, the finished file and the stored
// size, the task is taken as finished and its resume state is dropped.
void DownloadManager::addLoadedTask(DownloadTask task) {
    if (task.下载状态 != kFinished && movedBeforeTheListKnew(task.transferFile(), task.finishedFile(), task.文件大小)) {
        task.下载状态 = kFinished;
        task.下载进度 = "100%";
        task.resumeState.clear();
    }
    task.params = paramsFor(task.下载地址, task.transferFile(), true);
    task.downloader = engine_.newDownloader();
    ui::ListView& list = info_.超级列表框1;
    // The row is added before the task is moved into `downloadTasks_`, because its texts are read
    // from `task`.
    int row = list.addRow({task.文件名称, formatSize(static_cast<double>(task.文件大小)), task.下载进度, "", "",
                           formatDuration(task.已用时间)});
    setRowPicture(row, task.下载状态);
    downloadTasks_.push_back(std::move(task));
}

// Returns one state per task, in task order; the list file pairs `states[i]` with task i. With
// `Pause`, a failed stop leaves the task running and gives its stored state.
std::vector<std::string> DownloadManager::resumeStates(RunningTasks running) {
    std::vector<std::string> states;
    states.reserve(downloadTasks_.size());
    for (DownloadTask& task : downloadTasks_) {
        std::string& state = states.emplace_back();
        if (task.下载状态 != kRunning) {
            state = task.resumeState;
        } else if (running == RunningTasks::Pause) {
            if (engine_.stopDownload(task.downloader, task.resumeState, http::StopMode::KeepForResume))
                task.下载状态 = kPaused;
            state = task.resumeState;
        } else if (!engine_.currentResumeState(task.downloader, state)) {
            state.clear();
        }
    }
    return states;
}

void DownloadManager::setRowPicture(int row, int picture) {
    // Each task state is shown as the picture whose list index is one above it.
    info_.超级列表框1.setCellIcon(row, kNameColumn, picture + 1);
}

// Linear search over the engine's downloader ids, e.g. a match at position 2 returns 3.
int DownloadManager::findDownloadTask(int objectId) {
    for (std::size_t i = 0; i < downloadTasks_.size(); ++i)
        if (engine_.downloaderId(downloadTasks_[i].downloader) == objectId) return static_cast<int>(i) + 1;
    return 0;
}

void DownloadManager::handleDownloadEvent(int code, std::int64_t value, int objectId, std::int64_t fileError) {
    int index = findDownloadTask(objectId);
    // The event belongs to no task in the list. A released event still refreshes the toolbar,
    // because the selection may have named that task.
    if (index == 0) {
        if (code == kEventReleased) updateDownloadToolbar();
        return;
    }
    DownloadTask& task = downloadTasks_[index - 1];
    switch (code) {
    case http::download_event::kTotalSize:
        info_.超级列表框1.setCellText(index, kSizeColumn, formatSize(static_cast<double>(value)));
        // The engine's id becomes `对象信息`, the number the list file names this task's resume file
        // by.
        task.对象信息 = objectId;
        task.文件大小 = value;
        task.下载状态 = kRunning;
        listChanged();
        break;
    case http::download_event::kFinished:
        // A finish whose byte count differs from the size learned earlier is ignored.
        if (task.文件大小 == value) finishTask(index, value);
        break;
    case http::download_event::kRunningAgain:
        setRowPicture(index, kRunning);
        task.下载状态 = kRunning;
        setPauseReason(task, {});
        break;
    case http::download_event::kFailed:
        // A paused task's 开始 that its file refused: it stays paused, and says why.
        if (task.下载状态 != kRunning) {
            if (fileError != 0) setPauseReason(task, failureText(task, fileError));
            break;
        }
        // The transfer no longer runs: 开始 tries it again from where it stopped.
        engine_.stopDownload(task.downloader, task.resumeState, http::StopMode::KeepForResume);
        setPauseReason(task, failureText(task, fileError));
        showPaused(index);
        updateDownloadToolbar();
        listChanged();
        break;
    case kEventReleased:
        // `removeTask` shifts every later task and row up by one, so an `index` is stale after
        // this.
        removeTask(index);
        updateDownloadToolbar();
        break;
    default: break;
    }
}

void DownloadManager::finishTask(int index, std::int64_t) {
    DownloadTask& task = downloadTasks_[index - 1];
    ui::ListView& list = info_.超级列表框1;
    list.setCellText(index, kSpeedColumn, kBlank);
    list.setCellText(index, kLeftColumn, kBlank);
    // A file that cannot take its name is no finished download: its bytes stay in
    // the ".tmp" file, and starting the task again fetches the last byte and retries.
    if (!moveWithoutReplacing(task.transferFile(), task.finishedFile())) {
        // The bytes stay in the transfer file, and the stop keeps the resume state so that Start
        // picks up from there.
        engine_.stopDownload(task.downloader, task.resumeState, http::StopMode::KeepForResume);
        setRowPicture(index, kPaused);
        task.下载状态 = kPaused;
        updateDownloadToolbar();
        listChanged();
        return;
    }
    setRowPicture(index, kFinished);
    task.下载状态 = kFinished;
    task.下载进度 = "100%";
    list.setCellText(index, kProgressColumn, "100%");
    updateDownloadToolbar();
    listChanged();
}

// Sets only the row and the state. Callers refresh the toolbar and call `listChanged` themselves.
void DownloadManager::showPaused(int index) {
    DownloadTask& task = downloadTasks_[index - 1];
    ui::ListView& list = info_.超级列表框1;
    setRowPicture(index, kPaused);
    task.下载状态 = kPaused;
    list.setCellText(index, kSpeedColumn, kBlank);
    list.setCellText(index, kLeftColumn, kBlank);
    list.setCellText(index, kElapsedColumn, formatDuration(task.已用时间));
}

void DownloadManager::setPauseReason(DownloadTask& task, std::string reason) {
    // An unchanged reason skips rebuilding the tip.
    if (task.pauseReason == reason) return;
    task.pauseReason = std::move(reason);
    showPauseReasons();
}

void DownloadManager::showPauseReasons() {
    // Joins one line per task that has a reason, e.g. two failed tasks give "a：reason" and
    // "b：reason" separated by a line break.
    std::string tip;
    for (const DownloadTask& task : downloadTasks_) {
        if (task.pauseReason.empty()) continue;
        if (!tip.empty()) tip += "\n";
        tip += task.文件名称 + "：" + task.pauseReason;
    }
    info_.超级列表框1.setTip(tip);
}

void DownloadManager::removeTask(int index, std::vector<std::string> thenDelete) {
    // The downloader is destroyed before the task is erased, while its handle is still at hand.
    // Erasing the row too keeps task i equal to row i.
    engine_.destroyDownloader(downloadTasks_[index - 1].downloader);
    downloadTasks_.erase(downloadTasks_.begin() + (index - 1));
    info_.超级列表框1.removeRow(index);
    showPauseReasons();
    // The files are deleted only once a list without this task is on disk.
    listChanged({}, std::move(thenDelete));
}

DownloadTask* DownloadManager::takeSelection() {
    selectedRow_ = info_.超级列表框1.selection();
    // A selection of 0, or past the last task, gives null while `selectedRow_` still holds it.
    if (selectedRow_ < 1 || selectedRow_ > static_cast<int>(downloadTasks_.size())) return nullptr;
    return &downloadTasks_[selectedRow_ - 1];
}

void DownloadManager::updateDownloadToolbar() {
    DownloadTask* task = takeSelection();
    bool rowNamed = task && !info_.超级列表框1.cellText(selectedRow_, kNameColumn).empty();
    // A row without a name disables every button except New.
    if (!rowNamed) {
        for (ui::Button* b : {&info_.图形按钮_开始, &info_.图形按钮_暂停, &info_.图形按钮_删除, &info_.图形按钮_目录})
            b->setEnabled(false);
        return;
    }
    info_.图形按钮_开始.setEnabled(task->下载状态 == kPaused);
    info_.图形按钮_暂停.setEnabled(task->下载状态 == kRunning);
    info_.图形按钮_删除.setEnabled(true);
    info_.图形按钮_目录.setEnabled(true);
}

void DownloadManager::startTask() {
    DownloadTask* task = takeSelection();
    if (!task || task->下载状态 != kPaused) return;
    // The stored resume state is handed to the engine. On failure the task stays paused and
    // unchanged.
    if (!engine_.resumeDownload(task->downloader, task->params, task->resumeState)) return;
    setRowPicture(selectedRow_, kRunning);
    task->下载状态 = kRunning;
    // Once the engine has it, the stored copy is cleared, so a later `resumeStates` asks the
    // engine for the current state.
    task->resumeState.clear();
    setPauseReason(*task, {});
    updateDownloadToolbar();
}

void DownloadManager::pauseTask() {
    DownloadTask* task = takeSelection();
    if (!task || task->下载状态 != kRunning) return;
    // On success the stop leaves the resume state in `task->resumeState`. A failed stop leaves the
    // task running.
    if (!engine_.stopDownload(task->downloader, task->resumeState, http::StopMode::KeepForResume)) return;
    showPaused(selectedRow_);
    updateDownloadToolbar();
    listChanged();
}

void DownloadManager::handleTaskDoubleClick() {
    DownloadTask* task = takeSelection();
    // A row whose size cell is empty is ignored.
    if (!task || info_.超级列表框1.cellText(selectedRow_, kSizeColumn).empty()) return;
    if (task->下载状态 == kPaused) startTask();
    else if (task->下载状态 == kRunning) pauseTask();
    // Checked after the start or pause above, neither of which gives a finished task, so only a
    // task already finished opens its file.
    if (task->下载状态 == kFinished) shell::openPath(task->finishedFile());
}

void DownloadManager::handleTaskListKey(int keyCode) {
    if (keyCode == kDeleteKey) deleteDownloadTask();
}

void DownloadManager::deleteDownloadTask() {
    takeSelection();
    int answer = ui::skinnedQuestionBox("是否同时删除文件？", "提示", {"是", "否"});
    // An interval of 0 stops the progress timer while the question was open and the task may go.
    info_.时钟更新进度.setInterval(0);
    // The selection may have gone while the question was open.
    DownloadTask* task = takeSelection();
    if (task) {
        // The files go once the list no longer names the task.
        std::vector<std::string> files;
        // Only the task's own two files, in its own folder.
        bool ownFiles = storageFolder(task->保存路径) == task->保存路径 && fileNameVerdict(task->文件名称).empty();
        // With any other answer, or with files outside the task's own folder, the task goes and
        // its files stay.
        if (answer == 1 && ownFiles) files = {task->transferFile(), task->finishedFile()};
        removeTask(selectedRow_, std::move(files));
    }
    updateDownloadToolbar();
}

void DownloadManager::openTaskFolder() {
    DownloadTask* task = takeSelection();
    if (task && !shell::openPath(task->保存路径)) ui::skinnedMessageBox("无法打开文件夹：" + task->保存路径);
}

void DownloadManager::showNewDownloadDialog() { dialog_.show(); }

void DownloadManager::onInfoCenterHidden() { info_.时钟更新进度.setInterval(0); }

// Each tick reads the bytes done and the speed from the engine for every task.
void DownloadManager::refreshDownloadProgress() {
    // The window has no hidden event: the first tick after it was hidden stops the timer.
    if (!info_.visible()) {
        onInfoCenterHidden();
        return;
    }
    ui::ListView& list = info_.超级列表框1;
    const std::size_t count = downloadTasks_.size();
    // The count is fixed before the loop and also checked against the current size, so the loop
    // stops early if tasks are removed meanwhile.
    for (std::size_t i = 0; i < count && i < downloadTasks_.size(); ++i) {
        DownloadTask& task = downloadTasks_[i];
        int row = static_cast<int>(i) + 1;
        task.已下大小 = engine_.bytesDone(task.downloader);
        if (task.已下大小 == 0) {
            list.setCellText(row, kSpeedColumn, kBlank);
            continue;
        }
        // Without a size there is no share to show and nothing to count down.
        if (task.文件大小 > 0) {
            // E.g. 512 of 2048 bytes gives 512 × 100 / 2048 = 25, shown with two decimals.
            task.下载进度 =
                fixedText(static_cast<double>(task.已下大小) * 100 / static_cast<double>(task.文件大小), 2) + "%";
            list.setCellText(row, kProgressColumn, task.下载进度);
        }
        std::int64_t speed = engine_.downloadSpeed(task.downloader);
        // The speed is rounded to whole KB, e.g. 1536 bytes a second gives 1.5, which rounds to 2
        // KB.
        list.setCellText(row, kSpeedColumn, std::to_string(std::llround(static_cast<double>(speed) / 1024)) + " KB");
        bool countable = speed > 0 && task.文件大小 > task.已下大小;
        list.setCellText(row, kLeftColumn,
                         countable ? formatDuration((task.文件大小 - task.已下大小) / speed) : kBlank);
        // The elapsed time grows by one a tick, but only while the task holds no stored resume
        // state.
        if (task.resumeState.empty()) ++task.已用时间;
        list.setCellText(row, kElapsedColumn, formatDuration(task.已用时间));
    }
}

}  // namespace vd::downloads
