// The download list across a restart: "edown.ini" with one section per task,
// a resume file per task that has a resume state (named by its 对象信息), and
// "hwnd", all in the folder "Data" below the current directory.
//
// The list on disk is rewritten whole whenever the list changes, so that a
// killed player loses nothing: a list read at start stays until a newer one
// replaces it, and resume files that no list names any more go then. The UI
// thread takes a copy of the list and the list's writer thread writes it; the
// save at the end waits for that thread and writes the last list itself.
#pragma once

#include "downloads/list_writer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vd::downloads {

class DownloadManager;

class DownloadListFile {
public:
    // `dataFolder` is "Data" for the program: relative to the current directory.
    DownloadListFile(DownloadManager& manager, std::string dataFolder);

    enum class Mode : int {
        Save = 0,  // running tasks are stopped first
        Load = 1,
    };
    // Saves or loads the list. Returns 1.
    int saveOrLoadDownloadTasks(Mode mode);
    // UI thread; returns at once. Has the list written as it stands, running
    // tasks as a save at the end would leave them (paused, with the resume state
    // they have now) but not stopped. Once a list that holds the change is on
    // disk, the files `thenDelete` go and `onUi` runs on the UI thread; after
    // the save at the end neither happens, nor is anything written.
    void write(std::function<void()> onUi = {}, std::vector<std::string> thenDelete = {});
    // UI thread: every list asked for is on disk and its `onUi` ran.
    bool written() const { return writer_.idle(); }
    ListWriter& writer() { return writer_; }

    std::string listFile() const;
    std::string resumeFile(int objectId) const;
    const std::string& dataFolder() const { return dataFolder_; }

private:
    // A task as the list stores it, copied on the UI thread.
    struct Entry {
        std::string url;
        int objectId = 0;
        int state = 0;
        std::string folder;
        std::string fileName;
        std::int64_t size = 0;
        std::int64_t done = 0;
        std::string progress;
        std::int64_t elapsed = 0;
        std::string resumeState;
    };
    struct Snapshot {
        std::vector<Entry> tasks;
        // Resume files read at start, as they are on disk.
        std::map<int, std::string> readAtStart;
    };

    void save();
    void load();
    Snapshot snapshot(bool stopRunning);
    // On the writer thread, or on the UI thread once the writer has ended.
    void writeSnapshot(Snapshot& list);
    void removeUnnamedResumeFiles(const std::set<int>& named);
    // Says `text` in a box unless `told`; then `told`. Once a run for each
    // kind of file: every later change would say the same.
    static void tellOnce(bool& told, std::string text);

    DownloadManager& manager_;
    const std::string dataFolder_;
    // The UI thread's until the next snapshot takes them.
    std::map<int, std::string> readAtStart_;
    // The writer's: the resume files on disk as this process wrote or read them,
    // by id; an unchanged one is not written again.
    std::map<int, std::string> resumeFiles_;
    // The writer's: the user was told that a list, or a resume file, grew past
    // what the next start would read.
    bool listTooLargeTold_ = false;
    bool resumeTooLargeTold_ = false;
    // Last: it ends, and writes what waits, before the rest goes.
    ListWriter writer_;
};

}  // namespace vd::downloads
