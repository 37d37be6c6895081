/*
 * Maps errno values and local-read results to one FileCause, and each cause to its phrase. causeOf
 * uses the read's own status first, then its errno, with NotRead as the fallback.
 */
#include "common/file_cause.h"

#include <cerrno>

namespace vd {

FileCause causeOfErrno(int error, FileCause otherwise) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return FileCause::DiskFull;
    case EACCES:
    case EPERM: return FileCause::NoPermission;
    case EROFS: return FileCause::ReadOnly;
    case EISDIR:
    case ENXIO:
    case ENODEV:
    // EISDIR, ENXIO and ENODEV mean a folder, a device or a FIFO stands at the name.
    case ELOOP: return FileCause::NotAFile;  // ELOOP: a link where links are not followed
    case EFBIG: return FileCause::TooLarge;
    case EMLINK: return FileCause::SecondName;  // what the download engine names a hard-linked file by
    case ENOENT:
    case ENOTDIR: return FileCause::Missing;
    // The caller chooses the fallback, so the same table serves both reads and writes.
    default: return otherwise;
    }
}

FileCause causeOf(const LocalFile& read) {
    switch (read.status) {
    case LocalFileStatus::Missing: return FileCause::Missing;
    case LocalFileStatus::NotAFile: return FileCause::NotAFile;
    case LocalFileStatus::TooLarge: return FileCause::TooLarge;
    // These statuses carry no cause of their own, so the errno stored with the read decides.
    case LocalFileStatus::Read:
    case LocalFileStatus::Unreadable: break;
    }
    return causeOfErrno(read.error, FileCause::NotRead);
}

std::string_view causeText(FileCause cause) {
    switch (cause) {
    case FileCause::DiskFull: return "磁盘空间不足";
    case FileCause::NoPermission: return "没有访问权限";
    case FileCause::ReadOnly: return "磁盘只读";
    case FileCause::NotAFile: return "不是普通文件";
    case FileCause::TooLarge: return "文件过大";
    case FileCause::Missing: return "文件不存在";
    case FileCause::SecondName: return "文件另有链接";
    case FileCause::NotEnciphered: return "无法加密";
    case FileCause::NotRead: return "无法读取";
    case FileCause::NotWritten: return "无法写入";
    }
    // Reached only for a value outside the enumerators, since the switch names every one.
    return "无法写入";
}

}  // namespace vd
