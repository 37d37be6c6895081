// The download list across a restart: "edown.ini" with one section per task,
// a resume file per task that has a resume state (named by its 对象信息), and
// "hwnd", all in the folder "Data" below the current directory.
#pragma once

#include <string>

namespace vd::downloads {

class DownloadManager;

class DownloadListFile {
public:
    // `dataFolder` is "Data" for the program: relative to the current directory.
    DownloadListFile(DownloadManager& manager, std::string dataFolder);

    // Mode 0 saves (running tasks are stopped first), mode 1 loads and deletes
    // the list file. Returns 1.
    int saveOrLoadDownloadTasks(int mode);

    std::string listFile() const;
    std::string resumeFile(int objectId) const;
    const std::string& dataFolder() const { return dataFolder_; }

private:
    void save();
    void load();

    DownloadManager& manager_;
    const std::string dataFolder_;
};

}  // namespace vd::downloads
