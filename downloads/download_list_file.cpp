#include "downloads/download_list_file.h"

#include "common/gbk.h"
#include "common/ini.h"
#include "common/paths.h"
#include "downloads/data_files.h"
#include "downloads/download_manager.h"
#include "downloads/task_files.h"

#include <filesystem>
#include <set>

namespace vd::downloads {
namespace {

constexpr std::string_view kCountSection = "列表总数";
constexpr std::string_view kCountKey = "任务总数";
// No value read from an ini file holds a line break.
constexpr std::string_view kMissingValue = "\n";

void addLine(std::string& out, const std::string& line) {
    // A value with no GBK form could not be read back as it was: it is left out.
    auto bytes = gbk::fromUtf8(line);
    if (!bytes) bytes = gbk::fromUtf8(line.substr(0, line.find('=') + 1));
    out += *bytes + "\r\n";
}

// Each task that keeps a resume state needs a resume file of its own: the ids
// they share, or 0, give way to numbers that no other of them uses.
void giveResumeFilesDistinctIds(std::vector<DownloadTask>& tasks) {
    std::set<int> kept;
    std::vector<DownloadTask*> renamed;
    for (DownloadTask& task : tasks) {
        if (task.resumeState.empty()) continue;
        if (task.对象信息 > 0 && kept.insert(task.对象信息).second) continue;
        renamed.push_back(&task);
    }
    int next = 1;
    for (DownloadTask* task : renamed) {
        while (kept.count(next)) ++next;
        task->对象信息 = next;
        kept.insert(next);
    }
}

}  // namespace

DownloadListFile::DownloadListFile(DownloadManager& manager, std::string dataFolder)
    : manager_(manager), dataFolder_(std::move(dataFolder)) {}

std::string DownloadListFile::listFile() const { return paths::join(dataFolder_, "edown.ini"); }

std::string DownloadListFile::resumeFile(int objectId) const {
    return paths::join(dataFolder_, std::to_string(objectId));
}

int DownloadListFile::saveOrLoadDownloadTasks(int mode) {
    ensureFolder(dataFolder_);
    if (mode == 0) save();
    else load();
    return 1;
}

void DownloadListFile::save() {
    std::vector<DownloadTask>& tasks = manager_.downloadTasks();
    if (tasks.empty()) return;
    for (DownloadTask& task : tasks)
        if (task.下载状态 == kRunning && manager_.engine().stopDownload(task.downloader, task.resumeState, 2))
            task.下载状态 = kPaused;
    giveResumeFilesDistinctIds(tasks);

    std::string out;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const DownloadTask& t = tasks[i];
        // A task saved running goes on as a paused one: only the user starts it again.
        int state = t.下载状态 == kRunning ? kPaused : t.下载状态;
        addLine(out, "[" + std::to_string(i + 1) + "]");
        addLine(out, "下载地址=" + t.下载地址);
        addLine(out, "对象信息=" + std::to_string(t.对象信息));
        addLine(out, "下载状态=" + std::to_string(state));
        addLine(out, "保存路径=" + t.保存路径);
        addLine(out, "文件名称=" + t.文件名称);
        addLine(out, "文件大小=" + std::to_string(t.文件大小));
        addLine(out, "已下大小=" + std::to_string(t.已下大小));
        addLine(out, "下载进度=" + t.下载进度);
        addLine(out, "已用时间=" + std::to_string(t.已用时间));
        // Before the list names it.
        if (!t.resumeState.empty()) writePrivateFile(resumeFile(t.对象信息), t.resumeState);
    }
    addLine(out, "[" + std::string(kCountSection) + "]");
    addLine(out, std::string(kCountKey) + "=" + std::to_string(tasks.size()));
    writePrivateFile(listFile(), out);
}

void DownloadListFile::load() {
    const std::string file = listFile();
    long long count = ini::readInt(file, kCountSection, kCountKey);
    for (long long i = 1; i <= count; ++i) {
        std::string section = std::to_string(i);
        // A count beyond the sections that are there names nothing more.
        std::string url = ini::readText(file, section, "下载地址", kMissingValue);
        if (url == kMissingValue) break;
        DownloadTask task;
        task.下载地址 = url;
        task.保存路径 = ini::readText(file, section, "保存路径");
        task.文件名称 = ini::readText(file, section, "文件名称");
        task.下载进度 = ini::readText(file, section, "下载进度");
        task.对象信息 = static_cast<int>(ini::readInt(file, section, "对象信息"));
        task.下载状态 = static_cast<int>(ini::readInt(file, section, "下载状态"));
        task.文件大小 = ini::readInt(file, section, "文件大小");
        task.已下大小 = ini::readInt(file, section, "已下大小");
        task.已用时间 = ini::readInt(file, section, "已用时间");
        if (task.下载状态 == kRunning) task.下载状态 = kPaused;
        task.resumeState = readWholeFile(resumeFile(task.对象信息));
        if (!task.resumeState.empty()) deleteIfPresent(resumeFile(task.对象信息));
        task.params = manager_.paramsFor(task.下载地址, task.transferFile(), true);
        task.downloader = manager_.engine().newDownloader();
        manager_.addLoadedTask(std::move(task));
    }
    deleteIfPresent(file);
}

}  // namespace vd::downloads
