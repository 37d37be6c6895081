#include "common/file_cause.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using vd::FileCause;

// Each errno that a user can meet reads as its own cause, in the same words
// wherever it is met; an unknown one takes the side's own word.
TEST(FileCause, ErrnosReadAsTheirCausesInChinese) {
    struct Case {
        int error;
        FileCause otherwise;
        const char* text;
    };
    const Case cases[] = {
        {ENOSPC, FileCause::NotWritten, "磁盘空间不足"}, {EDQUOT, FileCause::NotWritten, "磁盘空间不足"},
        {EACCES, FileCause::NotWritten, "没有访问权限"}, {EPERM, FileCause::NotRead, "没有访问权限"},
        {EROFS, FileCause::NotWritten, "磁盘只读"},      {EISDIR, FileCause::NotRead, "不是普通文件"},
        {ELOOP, FileCause::NotWritten, "不是普通文件"},  {EFBIG, FileCause::NotWritten, "文件过大"},
        {ENOENT, FileCause::NotRead, "文件不存在"},      {EIO, FileCause::NotWritten, "无法写入"},
        {EIO, FileCause::NotRead, "无法读取"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vd::causeText(vd::causeOfErrno(c.error, c.otherwise)), c.text) << "errno " << c.error;
}

TEST(FileCause, ALocalReadThatFailedNamesItsCause) {
    vd::LocalFile read;
    read.status = vd::LocalFileStatus::TooLarge;
    EXPECT_EQ(vd::causeText(vd::causeOf(read)), "文件过大");
    read.status = vd::LocalFileStatus::NotAFile;
    EXPECT_EQ(vd::causeText(vd::causeOf(read)), "不是普通文件");
    read.status = vd::LocalFileStatus::Unreadable;
    read.error = EACCES;
    EXPECT_EQ(vd::causeText(vd::causeOf(read)), "没有访问权限");
    read.error = EIO;
    EXPECT_EQ(vd::causeText(vd::causeOf(read)), "无法读取");
}

}  // namespace
