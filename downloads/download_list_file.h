// The download list across a restart: "edown.ini" with one section per task,
// a resume file per task that has a resume state (named by its 对象信息), and
// "hwnd", all in the folder "Data" below the current directory.
//
// The list on disk is rewritten whole whenever the list changes, so that a
// killed player loses nothing: a list read at start stays until a newer one
// replaces it, and resume files that no list names any more go then.
#pragma once

#include <map>
#include <set>
#include <string>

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
    // Writes the list as it stands, running tasks as a save at the end would
    // leave them (paused, with the resume state they have now) but not stopped.
    void write();

    std::string listFile() const;
    std::string resumeFile(int objectId) const;
    const std::string& dataFolder() const { return dataFolder_; }

private:
    void save();
    void load();
    void writeTasks(bool stopRunning);
    void removeUnnamedResumeFiles(const std::set<int>& named);

    DownloadManager& manager_;
    const std::string dataFolder_;
    // The resume files on disk as this process wrote or read them, by id:
    // an unchanged one is not written again.
    std::map<int, std::string> resumeFiles_;
};

}  // namespace vd::downloads
