// The launcher as it ships, where "配置.ini" cannot take its id or the update
// package cannot be written: the box says what is wrong with the file, or the
// cause of the write that failed, in Chinese, and the launcher ends. The disk
// that is full or read-only is a small tmpfs of the launcher's own, mounted
// over its player's folder (small_disk).
#include "common/gbk.h"
#include "tests/support/child_program.h"
#include "tests/support/download_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct RecordCase {
    const char* name;
    // The small disk over the player's folder: "room", "full" or "read-only"; empty: none.
    std::string disk;
    std::function<void(const fs::path& center)> make;
    std::vector<std::string> settings;
    std::string box;  // "{ini}" stands for the path of "配置.ini"
    bool ends;        // the launcher ends after the box (else it starts the player it has)
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class LauncherRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(LauncherRecord, SaysWhatIsWrongInChinese) {
    const RecordCase& c = GetParam();
    TempDir dir;
    const fs::path software = fs::path(dir.path()) / "software", center = software / "center";
    fs::create_directories(center);
    const fs::path launcher = software / "岚川VEdodor";
    fs::copy_file(VEDODOR_LAUNCHER_PROGRAM, launcher);
    if (c.make) c.make(center);

    // A newer player than none at all, in a package larger than the small disk.
    DownloadServer server;
    server.serve("/player.zip", {.body = std::string(1 << 20, 'z')});
    server.serve("/uptxt.html", {*gbk::fromUtf8("<pre>更新说明【新】\n最新版本【9.9】\n下载地址2【" +
                                                server.url("/player.zip") + "】\nupdata版本【1.0】\n</pre>")});
    std::string settings = "ui.answer_boxes = 1\nupdate.page_url = " + server.url("/uptxt.html") + "\n";
    for (const std::string& line : c.settings) settings += line + "\n";
    const std::string settingsFile = dir.file("settings.conf");
    writeAll(settingsFile, settings);

    std::vector<std::string> argv{launcher.string()};
    if (!c.disk.empty()) argv = {VEDODOR_SMALL_DISK, center.string(), "64k", c.disk, launcher.string()};
    ChildProgram run(argv, software.string(),
                     {"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"},
                     dir.file("program.log"));
    ASSERT_GT(run.id(), 0);
    std::string box = "box: 温馨提示：: " + c.box + "\n";
    if (const auto at = box.find("{ini}"); at != std::string::npos)
        box.replace(at, 5, (fs::canonical(center) / "配置.ini").string());
    // Its one box: the launcher says nothing else first.
    run.waitUntil([&] { return run.said().find("box: ") != std::string::npos; }, 120s);
    const std::string said = run.said();
    if (said.starts_with("skip ")) GTEST_SKIP() << "no small disk here: " << said;
    EXPECT_NE(said.find(box), std::string::npos) << "no box \"" << box << "\"; it said:\n" << said;
    if (c.ends) {
        ASSERT_TRUE(run.waitEnd(60s)) << said;
        EXPECT_TRUE(run.endedWithStatusZero()) << run.howItEnded() << "\n" << said;
    }
    for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(said.find(report), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    ThroughTheRealLauncher, LauncherRecord,
    ::testing::Values(RecordCase{"SettingsFileBeyondItsBound",
                                 "",
                                 [](const fs::path& center) {
                                     writeAll((center / "配置.ini").string(),
                                              "[系统]\r\ndk=0\r\n" + std::string(100, ';') + "\r\n");
                                 },
                                 {"files.ini_max_bytes = 64"},
                                 "{ini}文件过大！",
                                 true},
                      RecordCase{"SettingsFileIsAFolder",
                                 "",
                                 [](const fs::path& center) { fs::create_directory(center / "配置.ini"); },
                                 {},
                                 "{ini}不是普通文件！",
                                 true},
                      RecordCase{"SettingsFileOnAFullDisk",
                                 "full",
                                 nullptr,
                                 {},
                                 "无法写入{ini}（磁盘空间不足），请检查磁盘空间和文件权限！",
                                 true},
                      RecordCase{"SettingsFileOnAReadOnlyDisk",
                                 "read-only",
                                 nullptr,
                                 {},
                                 "无法写入{ini}（磁盘只读），请检查磁盘空间和文件权限！",
                                 true},
                      // The id fits; the package does not.
                      RecordCase{"PackageLargerThanTheDisk",
                                 "room",
                                 nullptr,
                                 {},
                                 "更新包下载失败（无法写入更新包：磁盘空间不足），将启动当前版本",
                                 false}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vd::test
