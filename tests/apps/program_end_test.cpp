// The programs as they ship, on every path that shows a message and then ends:
// each runs as its own process, its boxes answer themselves, and it must end
// with status 0 and without a sanitizer's report.
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/player_install.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Nothing listens there: a connection is refused at once.
const std::string kNowhere = "http://127.0.0.1:1";

enum class Program { Launcher, Player };
enum class Other { None, Launcher, Player };        // the other program, running beside it
enum class SettingsFile { Regular, Folder, Fifo };  // what "center/配置.ini" is

struct EndCase {
    const char* name;
    Program program;
    Other running;
    bool server;  // the stand-in server is reachable
    // Settings beyond the server's; "{web}" stands for the stand-in server's web address.
    std::vector<std::string> settings;
    // The boxes shown, in order, as "title: text"; "{ini}" stands for the path of "配置.ini".
    std::vector<std::string> boxes;
    SettingsFile settingsFile = SettingsFile::Regular;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

std::string replaced(std::string text, const std::string& value, const std::string& mark = "{web}") {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.replace(at, mark.size(), value);
    return text;
}

class ProgramEnd : public SharedServerSuite<::testing::TestWithParam<EndCase>> {};

TEST_P(ProgramEnd, EndsWithStatusZeroAndNoSanitizerReport) {
    const EndCase& c = GetParam();
    ASSERT_TRUE(server_->running()) << server_->error() << server_->log();
    PlayerInstall install;
    const fs::path& center = install.center;
    const fs::path program = c.program == Program::Launcher ? install.launcher : install.player;
    if (c.program == Program::Launcher) fs::copy_file(VEDODOR_LAUNCHER_PROGRAM, program);
    else install.placePlayer(VEDODOR_PLAYER_PROGRAM);
    // The other program, running beside it.
    if (c.running != Other::None)
        install.startStandIn(c.running == Other::Launcher ? install.launcher : install.player);

    const fs::path ini = install.settingsIni();
    if (c.settingsFile == SettingsFile::Folder) fs::create_directory(ini);
    if (c.settingsFile == SettingsFile::Fifo) {
        ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    }

    std::string settings = "ui.answer_boxes = 1\n" + serverSettings(*server_, c.server);
    for (const std::string& line : c.settings) settings += replaced(line, server_->webBase()) + "\n";
    const std::string settingsFile = install.dir.file("settings.conf");
    writeAll(settingsFile, settings);

    ChildProgram run({program.string()}, program.parent_path().string(),
                     {"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"},
                     install.dir.file("program.log"));
    ASSERT_GT(run.id(), 0);
    // Only a safety net for a program that never ends: it is not what is tested.
    if (!run.waitEnd(180s)) FAIL() << "it did not end; it said:\n" << run.said();
    const std::string said = run.said();
    EXPECT_TRUE(run.endedWithStatusZero()) << run.howItEnded() << "\n" << said;
    for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(said.find(report), std::string::npos) << said;
    std::size_t from = 0;
    for (const std::string& box : c.boxes) {
        const auto at =
            said.find("box: " + replaced(box, (fs::canonical(center) / "配置.ini").string(), "{ini}") + "\n", from);
        EXPECT_NE(at, std::string::npos) << "no box \"" << box << "\" (in this order); it said:\n" << said;
        if (at != std::string::npos) from = at + 1;
    }
}

const std::string kNoServer = "温馨提示: 无法连接服务器，请检查网络是否正常";
const std::string kNetworkFault = "网络故障: 请检查您的网络是否故障！";
const std::string kNoRecord = "温馨提示：: {ini}不是普通文件！";

INSTANTIATE_TEST_SUITE_P(
    MessageThenEnd, ProgramEnd,
    ::testing::Values(EndCase{"LauncherWithoutUpdatePage",
                              Program::Launcher,
                              Other::None,
                              true,
                              {"update.page_url = " + kNowhere + "/uptxt.html",
                               "update.fallback_page_url = " + kNowhere + "/uptxt_utf8.html"},
                              {kNetworkFault}},
                      EndCase{"LauncherWhoseUpdatePageIsMissing",
                              Program::Launcher,
                              Other::None,
                              true,
                              {"update.page_url = {web}/no-such-page.html",
                               "update.fallback_page_url = {web}/no-such-page-either.html"},
                              {kNetworkFault}},
                      EndCase{"LauncherBesideARunningPlayer",
                              Program::Launcher,
                              Other::Player,
                              true,
                              {},
                              {"温馨提示：: 岚川VEdodor正在运行！"}},
                      // The launcher refresh finds its page, so that its own network fault cannot
                      // come before the server's refusal.
                      EndCase{"PlayerWithoutServer",
                              Program::Player,
                              Other::Launcher,
                              false,
                              {"update.page_url = {web}/uptxt.html"},
                              {kNoServer}},
                      // A bound that is no number keeps its default: "配置.ini" is read, and the
                      // launcher's record lets the player start.
                      EndCase{"PlayerWithABoundThatIsNoNumber",
                              Program::Player,
                              Other::Launcher,
                              false,
                              {"update.page_url = {web}/uptxt.html", "files.ini_max_bytes = abc"},
                              {kNoServer}},
                      EndCase{"PlayerOnASmallScreenWithoutServer",
                              Program::Player,
                              Other::Launcher,
                              false,
                              {"ui.screen_width = 800", "ui.screen_height = 600", "update.page_url = {web}/uptxt.html"},
                              {"温馨提示：: 当前分辨率过低，本VEdodor最低要求为1024×768", kNoServer}},
                      EndCase{"PlayerNotStartedByTheLauncher",
                              Program::Player,
                              Other::None,
                              true,
                              {},
                              {"软件需要更新: 需要更新后启动，岚川VEdodor感谢您的支持！"}},
                      // The launcher cannot record itself for the player, which would refuse to run: it
                      // says so and ends, and a settings file that is a FIFO never holds it up.
                      EndCase{"LauncherWhoseSettingsFileIsAFolder",
                              Program::Launcher,
                              Other::None,
                              true,
                              {},
                              {kNoRecord},
                              SettingsFile::Folder},
                      EndCase{"LauncherWhoseSettingsFileIsAFifo",
                              Program::Launcher,
                              Other::None,
                              true,
                              {},
                              {kNoRecord},
                              SettingsFile::Fifo},
                      EndCase{"PlayerWhoseLauncherRefreshFindsNoPage",
                              Program::Player,
                              Other::Launcher,
                              true,
                              {"update.page_url = " + kNowhere + "/uptxt.html"},
                              {kNetworkFault}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vd::test
