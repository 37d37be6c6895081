// A save on a full disk: the player's own words stay, and the system's reason
// follows for each file, in the words of the table of causes, from the write
// itself on a filesystem with no room left.
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vd::test {
namespace {

using namespace std::chrono_literals;

TEST(PlaylistFullDisk, AFailedSaveSaysTheDiskIsFull) {
    TempDir dir;
    const std::string report = dir.file("report.txt"), folder = dir.file("center");
    std::filesystem::create_directory(folder);
    ChildProgram child({VEDODOR_PLAYLIST_CHILD, "full-disk", report}, folder, {}, dir.file("child.log"));
    ASSERT_GT(child.id(), 0);
    ASSERT_TRUE(child.waitEnd(60s)) << child.said();
    const std::string said = readAll(report);
    if (said.starts_with("skip ")) GTEST_SKIP() << "no mount namespace here: " << said;
    ASSERT_TRUE(child.endedWithStatusZero()) << child.howItEnded() << "\n" << child.said();
    EXPECT_EQ(
        said,
        "box 保存失败，请检查是否有360误报情况，感谢支持\\nmusic.dll：磁盘空间不足\\nmusic2.dll：磁盘空间不足\ndone\n");
}

}  // namespace
}  // namespace vd::test
