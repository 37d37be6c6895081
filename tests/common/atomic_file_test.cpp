/*
 * Tests vd::replaceFileAtomically, which writes a file's contents and can report an errno through
 * an optional out-parameter. The first test plants temporary files named after the target, a
 * process id and a counter. It checks that a write deletes only the one whose process has ended
 * and whose name has the numeric form. The second checks the errno that each failed write reports,
 * and that the earlier file is kept.
 */
#include "common/atomic_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using vd::test::readAll;
using vd::test::writeAll;

// The id of a process that has ended.
pid_t deadProcess() {
    // Fork a child that exits at once, then reap it, so its id no longer names a live child and
    // can mark a file whose writer is gone.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AtomicFile, AWriteRemovesTheTemporaryFilesThatEndedProcessesLeft) {
    vd::test::TempDir dir;
    std::string file = dir.file("配置.ini");
    const std::string dead = std::to_string(deadProcess());
    // The parent process is alive while the test runs, so its id marks a temporary file that a
    // live writer may still hold, and that file must be kept.
    const std::string alive = std::to_string(::getppid());
    const std::string left = dir.file(".配置.ini.tmp-" + dead + "-3");       // killed while saving
    const std::string writing = dir.file(".配置.ini.tmp-" + alive + "-0");   // still saving
    const std::string otherFile = dir.file(".playlist.tmp-" + dead + "-0");  // not this file's
    // The counter part "x" is not a number, so the name is not one the writer makes, and it stays
    // even though its process has ended.
    const std::string notOurs = dir.file(".配置.ini.tmp-" + dead + "-x");    // not a name we make
    for (const auto& name : {left, writing, otherFile, notOurs}) writeAll(name, "half");

    ASSERT_TRUE(vd::replaceFileAtomically(file, "[系统]\r\n"));
    EXPECT_EQ(readAll(file), "[系统]\r\n");
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(writing));
    EXPECT_TRUE(std::filesystem::exists(otherFile));
    EXPECT_TRUE(std::filesystem::exists(notOurs));
}

// A failed write says why, through the step that failed; the old file stays.
TEST(AtomicFile, AFailedWriteSaysWhy) {
    vd::test::TempDir dir;
    int error = -1;
    EXPECT_TRUE(vd::replaceFileAtomically(dir.file("a"), "new", &error));
    EXPECT_EQ(error, 0);
    // A missing parent folder fails with ENOENT, and a directory as the target fails with EISDIR
    // and is left a directory.
    EXPECT_FALSE(vd::replaceFileAtomically(dir.file("no-folder/a"), "new", &error));
    EXPECT_EQ(error, ENOENT);
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_FALSE(vd::replaceFileAtomically(dir.file("folder"), "new", &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    // The failed writes went to other paths, so "a" keeps what the first call wrote.
    EXPECT_EQ(readAll(dir.file("a")), "new");
}

}  // namespace
