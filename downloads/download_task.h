// One transfer of the download list, and the states a task goes through.
#pragma once

#include "platform/http/download_engine.h"

#include <cstdint>
#include <string>

namespace vd::downloads {

// The numbers are what the list file stores and the task's row picture shows.
enum TaskState : int {
    kRunning = 0,
    kPaused = 1,
    kFinished = 4,
};

// While it runs the file is 保存路径 + 文件名称 + ".tmp"; finished, it has its own name.
struct DownloadTask {
    std::string 下载地址;
    int 对象信息 = 0;  // the downloader id of the size event; names the resume file
    TaskState 下载状态 = kRunning;
    std::string 保存路径;  // ends in "/"
    std::string 文件名称;
    std::int64_t 文件大小 = 0;  // 0 until the size event
    std::int64_t 已下大小 = 0;
    std::string 下载进度;       // as column 2 shows it
    std::int64_t 已用时间 = 0;  // seconds counted as running
    http::DownloadParams params;
    http::Downloader downloader;
    std::string resumeState;  // empty when there is none
    std::string pauseReason;  // why the transfer stopped by itself; empty when it did not

    std::string transferFile() const { return 保存路径 + 文件名称 + ".tmp"; }
    std::string finishedFile() const { return 保存路径 + 文件名称; }
};

}  // namespace vd::downloads
