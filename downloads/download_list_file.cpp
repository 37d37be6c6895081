#include "downloads/download_list_file.h"

#include "common/file_cause.h"
#include "common/ini.h"
#include "common/local_file.h"
#include "common/paths.h"
#include "common/settings.h"
#include "downloads/data_files.h"
#include "downloads/download_manager.h"
#include "downloads/storage_folder.h"
#include "downloads/task_files.h"
#include "downloads/url_text.h"
#include "platform/ui/desktop.h"
#include "platform/ui/loop.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vd::downloads {
namespace {

constexpr std::string_view kCountSection = "列表总数";
constexpr std::string_view kCountKey = "任务总数";
// No value read from an ini file holds a line break.
constexpr std::string_view kMissingValue = "\n";

// A task as the list keeps it: the resume state of a running one is what the
// engine would give if it stopped now.
struct Kept {
    DownloadTask* task;
    std::string resumeState;
};

// Each task that keeps a resume state needs a resume file of its own: the ids
// they share, or 0, give way to numbers that no other of them uses.
void giveResumeFilesDistinctIds(std::vector<Kept>& entries) {
    std::set<int> kept;
    std::vector<DownloadTask*> renamed;
    for (Kept& e : entries) {
        if (e.resumeState.empty()) continue;
        if (e.task->对象信息 > 0 && kept.insert(e.task->对象信息).second) continue;
        renamed.push_back(e.task);
    }
    int next = 1;
    for (DownloadTask* task : renamed) {
        while (kept.count(next)) ++next;
        task->对象信息 = next;
        kept.insert(next);
    }
}

// The id a resume file's name gives; nothing for any other file of the folder.
std::optional<int> resumeFileId(const std::string& name) {
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(name);
}

// Beyond these the files are not what the list wrote: they are read as damaged,
// and never replaced or deleted. Nor are they written so large.
std::uint64_t listBound() { return static_cast<std::uint64_t>(settings::integer("files.download_list_max_bytes")); }
std::uint64_t resumeBound() { return static_cast<std::uint64_t>(settings::integer("files.resume_max_bytes")); }

}  // namespace

DownloadListFile::DownloadListFile(DownloadManager& manager, std::string dataFolder)
    : manager_(manager), dataFolder_(std::move(dataFolder)) {}

std::string DownloadListFile::listFile() const { return paths::join(dataFolder_, "edown.ini"); }

std::string DownloadListFile::resumeFile(int objectId) const {
    return paths::join(dataFolder_, std::to_string(objectId));
}

int DownloadListFile::saveOrLoadDownloadTasks(Mode mode) {
    ensureFolder(dataFolder_);
    if (mode == Mode::Save) save();
    else load();
    return 1;
}

void DownloadListFile::save() {
    // The writer's last list goes first, and nothing of it comes after this one.
    writer_.close();
    // With no tasks nothing is written: a list that is there stays.
    if (manager_.downloadTasks().empty()) return;
    Snapshot list = snapshot(true);
    writeSnapshot(list);
}

void DownloadListFile::write(std::function<void()> onUi, std::vector<std::string> thenDelete) {
    auto list = std::make_shared<Snapshot>(snapshot(false));
    std::function<void()> then;
    if (!thenDelete.empty())
        then = [files = std::move(thenDelete)] {
            for (const std::string& file : files) deleteIfPresent(file);
        };
    writer_.post([this, list] { writeSnapshot(*list); }, std::move(then), std::move(onUi));
}

DownloadListFile::Snapshot DownloadListFile::snapshot(bool stopRunning) {
    std::vector<std::string> states = manager_.resumeStates(stopRunning ? DownloadManager::RunningTasks::Pause
                                                                        : DownloadManager::RunningTasks::KeepRunning);
    std::vector<DownloadTask>& tasks = manager_.downloadTasks();
    std::vector<Kept> kept;
    kept.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) kept.push_back(Kept{&tasks[i], std::move(states[i])});
    giveResumeFilesDistinctIds(kept);

    Snapshot list;
    list.readAtStart.swap(readAtStart_);
    list.tasks.reserve(kept.size());
    for (Kept& k : kept) {
        const DownloadTask& t = *k.task;
        // A task saved running goes on as a paused one: only the user starts it again.
        int state = t.下载状态 == kRunning ? kPaused : t.下载状态;
        list.tasks.push_back(Entry{t.下载地址, t.对象信息, state, t.保存路径, t.文件名称, t.文件大小, t.已下大小,
                                   t.下载进度, t.已用时间, std::move(k.resumeState)});
    }
    return list;
}

void DownloadListFile::writeSnapshot(Snapshot& list) {
    resumeFiles_.merge(list.readAtStart);
    if (list.tasks.empty()) {
        // The last task went: a list naming it would bring it back.
        deletePrivateFile(listFile(), listBound());
        removeUnnamedResumeFiles({});
        return;
    }
    ensureFolder(dataFolder_);
    ini::Writer out;
    std::set<int> named;
    for (std::size_t i = 0; i < list.tasks.size(); ++i) {
        const Entry& t = list.tasks[i];
        out.section(std::to_string(i + 1));
        out.key("下载地址", t.url);
        out.key("对象信息", t.objectId);
        out.key("下载状态", t.state);
        out.key("保存路径", t.folder);
        out.key("文件名称", t.fileName);
        out.key("文件大小", t.size);
        out.key("已下大小", t.done);
        out.key("下载进度", t.progress);
        out.key("已用时间", t.elapsed);
        // Before the list names it; one that is on disk as it stands is left alone.
        if (t.resumeState.empty()) continue;
        named.insert(t.objectId);
        auto known = resumeFiles_.find(t.objectId);
        if (known != resumeFiles_.end() && known->second == t.resumeState) continue;
        // One the next start would not read keeps the last one written: a resume
        // from its older state asks for the rest only if the file is still the same.
        if (t.resumeState.size() > resumeBound()) {
            tellOnce(resumeTooLargeTold_, "任务“" + t.fileName + "”的续传信息无法保存：" +
                                              std::string(causeText(FileCause::TooLarge)) + "，" +
                                              resumeFile(t.objectId) + " 仍是上次保存的内容");
            continue;
        }
        if (writePrivateFile(resumeFile(t.objectId), t.resumeState, resumeBound()))
            resumeFiles_[t.objectId] = t.resumeState;
        else resumeFiles_.erase(t.objectId);
    }
    out.section(kCountSection);
    out.key(kCountKey, static_cast<long long>(list.tasks.size()));
    // A list the next start would not read keeps the last one written, and what it names.
    if (out.bytes().size() > listBound()) {
        tellOnce(listTooLargeTold_, "下载列表无法保存：" + std::string(causeText(FileCause::TooLarge)) + "，" +
                                        listFile() + " 仍是上次保存的列表");
        return;
    }
    // Until the new list is in place the old one may still name any resume file.
    if (writePrivateFile(listFile(), out.bytes(), listBound())) removeUnnamedResumeFiles(named);
}

void DownloadListFile::tellOnce(bool& told, std::string text) {
    if (told) return;
    told = true;
    // Never waits: the writer thread goes on, and the save at the end is on the UI thread.
    ui::runOnUi([text = std::move(text)] { ui::skinnedMessageBox(text); });
}

void DownloadListFile::removeUnnamedResumeFiles(const std::set<int>& named) {
    std::error_code error;
    std::vector<std::filesystem::path> unnamed;
    for (std::filesystem::directory_iterator it(dataFolder_, error), end; !error && it != end; it.increment(error)) {
        auto id = resumeFileId(it->path().filename().string());
        if (id && !named.count(*id)) unnamed.push_back(it->path());
    }
    for (const auto& file : unnamed) {
        deletePrivateFile(file.string(), resumeBound());
        if (auto id = resumeFileId(file.filename().string())) resumeFiles_.erase(*id);
    }
}

void DownloadListFile::load() {
    // Read once: a list of many tasks has many keys.
    const ini::Contents list = ini::Contents::read(listFile(), listBound());
    long long count = list.integer(kCountSection, kCountKey);
    for (long long i = 1; i <= count; ++i) {
        std::string section = std::to_string(i);
        // A count beyond the sections that are there names nothing more.
        std::string url = list.text(section, "下载地址", kMissingValue);
        if (url == kMissingValue) break;
        DownloadTask task;
        task.下载地址 = url;
        task.保存路径 = list.text(section, "保存路径");
        task.文件名称 = list.text(section, "文件名称");
        task.下载进度 = list.text(section, "下载进度");
        task.对象信息 = static_cast<int>(list.integer(section, "对象信息"));
        task.下载状态 = static_cast<TaskState>(list.integer(section, "下载状态"));
        task.文件大小 = list.integer(section, "文件大小");
        task.已下大小 = list.integer(section, "已下大小");
        task.已用时间 = list.integer(section, "已用时间");
        if (task.下载状态 == kRunning) task.下载状态 = kPaused;
        // A name or folder the dialog would refuse could reach outside the
        // task's folder when its files are written or deleted: such a task is
        // left out, and the list on disk keeps it until a newer list replaces it.
        std::optional<std::string> folder = storageFolder(task.保存路径);
        if (!folder || !fileNameVerdict(task.文件名称).empty()) continue;
        task.保存路径 = *folder;
        // The file stays: the list on disk names it until a newer list replaces it.
        // One that is no file or too large for a resume record reads as missing.
        task.resumeState = readLocalFile(resumeFile(task.对象信息), resumeBound()).bytes;
        if (!task.resumeState.empty()) readAtStart_[task.对象信息] = task.resumeState;
        manager_.addLoadedTask(std::move(task));
    }
}

}  // namespace vd::downloads
