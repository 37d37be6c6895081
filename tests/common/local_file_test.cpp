/*
 * Checks how the local-file reader classifies whatever sits at a path. A helper builds a regular
 * file, folder, FIFO, nothing, or a symlink to a file, FIFO or /dev/zero, in a fresh temporary
 * directory for each case. Whole-file reads are checked against a size bound, and piecewise opens
 * against descriptor flags and move semantics. The ini layer on top must refuse such paths and
 * oversized files without touching them. The last test changes a global setting and restores it
 * before it ends.
 */
#include "common/local_file.h"

#include "common/ini.h"
#include "common/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using vd::LocalFileStatus;
using vd::test::writeAll;

// A link points at its own path plus ".target" in the same folder, so such a case leaves two
// entries; LinkToDevice is used only by the open test.
enum class Kind { File, Folder, Fifo, Nothing, LinkToFile, LinkToFifo, LinkToDevice };

// Builds the requested kind of entry at path; bytes matter only for File and LinkToFile, where
// they become the file's or the target's contents.
void make(const std::string& path, Kind kind, const std::string& bytes) {
    switch (kind) {
    case Kind::File: writeAll(path, bytes); break;
    case Kind::Folder: std::filesystem::create_directory(path); break;
    case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Kind::Nothing: break;
    case Kind::LinkToFile:
        writeAll(path + ".target", bytes);
        std::filesystem::create_symlink(path + ".target", path);
        break;
    case Kind::LinkToFifo:
        ASSERT_EQ(::mkfifo((path + ".target").c_str(), 0600), 0);
        std::filesystem::create_symlink(path + ".target", path);
        break;
    case Kind::LinkToDevice: std::filesystem::create_symlink("/dev/zero", path); break;
    }
}

// What is at the name decides what is read; a FIFO never blocks the read.
TEST(LocalFile, OnlyARegularFileWithinItsBoundIsRead) {
    struct Case {
        const char* name;
        Kind kind;
        std::string bytes;
        std::uint64_t bound;
        LocalFileStatus status;
    };
    // The bound is inclusive: 3 bytes with bound 3 and 0 bytes with bound 0 both read, while 4
    // bytes with bound 3 is TooLarge.
    const Case cases[] = {
        {"file", Kind::File, "abc", 3, LocalFileStatus::Read},
        {"empty", Kind::File, "", 0, LocalFileStatus::Read},
        {"over the bound", Kind::File, "abcd", 3, LocalFileStatus::TooLarge},
        {"folder", Kind::Folder, "", 100, LocalFileStatus::NotAFile},
        {"fifo", Kind::Fifo, "", 100, LocalFileStatus::NotAFile},
        {"nothing", Kind::Nothing, "", 100, LocalFileStatus::Missing},
        {"link to a file", Kind::LinkToFile, "xy", 100, LocalFileStatus::Read},
        {"link to a fifo", Kind::LinkToFifo, "", 100, LocalFileStatus::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new temporary directory per case keeps an entry from one case, such as a FIFO, from
        // clashing with the next.
        vd::test::TempDir dir;
        std::string path = dir.file("data");
        make(path, c.kind, c.bytes);
        vd::LocalFile file = vd::readLocalFile(path, c.bound);
        EXPECT_EQ(file.status, c.status);
        // Any status but Read must leave bytes empty, so a refused read never looks like content.
        EXPECT_EQ(file.bytes, c.status == LocalFileStatus::Read ? c.bytes : "");
    }
}

// Opening for reading in pieces keeps the same rules; what is opened reads as
// an ordinary, blocking descriptor.
TEST(LocalFile, OnlyARegularFileIsOpenedAndNeverWaitsOnAFifo) {
    struct Case {
        const char* name;
        Kind kind;
        std::string bytes;
        LocalFileStatus status;
    };
    // The device link is added here because /dev/zero is a character device whose reads never
    // reach an end.
    const Case cases[] = {
        {"file", Kind::File, "abc", LocalFileStatus::Read},
        {"empty", Kind::File, "", LocalFileStatus::Read},
        {"link to a file", Kind::LinkToFile, "xy", LocalFileStatus::Read},
        {"folder", Kind::Folder, "", LocalFileStatus::NotAFile},
        {"fifo", Kind::Fifo, "", LocalFileStatus::NotAFile},
        {"link to a fifo", Kind::LinkToFifo, "", LocalFileStatus::NotAFile},
        {"link to /dev/zero", Kind::LinkToDevice, "", LocalFileStatus::NotAFile},
        {"nothing", Kind::Nothing, "", LocalFileStatus::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vd::test::TempDir dir;
        std::string path = dir.file("data");
        make(path, c.kind, c.bytes);
        vd::OpenedLocalFile file = vd::openLocalFile(path);
        EXPECT_EQ(file.status, c.status);
        if (!file.opened()) {
            EXPECT_EQ(file.fd(), -1);
            continue;
        }
        EXPECT_EQ(file.size, c.bytes.size());
        // The descriptor must come back without O_NONBLOCK, so readUpTo blocks like an ordinary
        // read, and with FD_CLOEXEC set, so it is not inherited across exec.
        EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, 0);
        // The buffer is 4 bytes larger than the contents, so the return value shows readUpTo stops
        // at end of file and reports the real count, for example 3 for "abc" in a 7-byte buffer.
        std::string bytes(c.bytes.size() + 4, '\0');
        ASSERT_EQ(file.readUpTo(bytes.data(), bytes.size()), static_cast<std::int64_t>(c.bytes.size()));
        bytes.resize(c.bytes.size());
        EXPECT_EQ(bytes, c.bytes);
        // Moving hands the descriptor over: the source is left at -1, so only one object holds it.
        vd::OpenedLocalFile moved = std::move(file);
        EXPECT_EQ(file.fd(), -1);
        EXPECT_GE(moved.fd(), 0);
    }
}

// An ini file that is no regular file reads as empty and is never replaced.
TEST(LocalFile, AnIniThatIsNoFileReadsEmptyAndIsLeftAsItIs) {
    for (Kind kind : {Kind::Folder, Kind::Fifo}) {
        vd::test::TempDir dir;
        std::string path = dir.file("配置.ini");
        make(path, kind, "");
        // Both the single-value read and the whole-file parse fall back to the default or empty
        // value instead of failing.
        EXPECT_EQ(vd::ini::readText(path, "系统", "dk", "none"), "none");
        EXPECT_TRUE(vd::ini::Contents::read(path).text("系统", "dk").empty());
        EXPECT_FALSE(vd::ini::writeText(path, "系统", "dk", "1"));
        // symlink_status does not follow links, so this confirms the folder or FIFO itself still
        // stands after the refused write.
        auto status = std::filesystem::symlink_status(path);
        EXPECT_EQ(status.type(),
                  kind == Kind::Folder ? std::filesystem::file_type::directory : std::filesystem::file_type::fifo);
    }
    vd::test::TempDir dir;
    std::string big = dir.file("big.ini");
    // Capping ini files at 16 bytes makes the 32-byte file below too large; failed EXPECTs do not
    // stop the test, so the reset further down is still reached.
    vd::settings::set("files.ini_max_bytes", "16");
    writeAll(big, "[sys]\r\ndk=1\r\n; padding padding\r\n");
    EXPECT_EQ(vd::ini::readInt(big, "sys", "dk"), 0);
    EXPECT_FALSE(vd::ini::writeText(big, "sys", "dk", "2"));
    vd::settings::resetToDefaults();
    // With the default cap back, the same file reads dk as 1, which shows the earlier 0 came from
    // the size refusal and not from the content.
    EXPECT_EQ(vd::ini::readInt(big, "sys", "dk"), 1);
}

}  // namespace
