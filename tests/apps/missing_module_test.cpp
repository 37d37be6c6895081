// The player as it ships, copied without some of its modules: it says once
// which it lacks and where they belong, and ends with status 1 before any
// window shows or anything starts, though the launcher and the server are there.
#include "common/ini.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/player_install.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct MissingCase {
    const char* name;
    std::vector<std::string> missing;  // in the order the box names them
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingModule : public SharedServerSuite<::testing::TestWithParam<MissingCase>> {};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_P(MissingModule, IsNamedOnceAndThePlayerEndsWithStatusOne) {
    const MissingCase& c = GetParam();
    ASSERT_TRUE(server_->running()) << server_->error() << server_->log();
    PlayerInstall install;
    const fs::path& center = install.center;
    install.placePlayer(VEDODOR_PLAYER_PROGRAM);
    for (const std::string& module : c.missing) ASSERT_TRUE(fs::remove(center / module)) << module;

    // A live launcher that started it, as the launcher leaves "sn": nothing else stops the start.
    ChildProgram& stand = install.startStandIn(install.launcher);
    ASSERT_GT(stand.id(), 0);
    const std::string handshake = install.settingsIni();

    const std::string settingsFile = install.dir.file("settings.conf");
    writeAll(settingsFile, "ui.answer_boxes = 1\n" + serverSettings(*server_) +
                               "update.page_url = " + server_->webBase() + "/uptxt.html" +
                               "\nupdate.fallback_page_url = " + server_->webBase() + "/uptxt_utf8.html\n");
    ChildProgram run({install.player.string()}, center.string(),
                     {"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"},
                     install.dir.file("player.log"));
    ASSERT_GT(run.id(), 0);
    if (!run.waitEnd(120s)) FAIL() << "it did not end; it said:\n" << run.said();
    const std::string said = run.said();
    EXPECT_TRUE(run.endedWithStatus(1)) << run.howItEnded() << "\n" << said;
    for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(said.find(report), std::string::npos) << said;

    std::string names;
    for (const std::string& module : c.missing) names += (names.empty() ? "" : "、") + module;
    const std::string box = "box: 温馨提示：: 缺少组件：" + names + "（应在 " + fs::canonical(center).string() +
                            "），请重新安装岚川VEdodor。\n";
    EXPECT_EQ(count(said, box), 1u) << said;
    EXPECT_EQ(count(said, "box: "), 1u) << "no other box\n" << said;
    // Nothing of the start ran: no "dk", and the launcher is not ended.
    EXPECT_EQ(ini::readText(handshake, "系统", "dk"), "");
    EXPECT_FALSE(stand.ended());
}

INSTANTIATE_TEST_SUITE_P(CopiedPlayer, MissingModule,
                         ::testing::Values(MissingCase{"NoModuleAtAll",
                                                       {"libvedodor_media.so", "libvedodor_curl.so",
                                                        "libvedodor_secret.so", "libvedodor_zip.so"}},
                                           MissingCase{"NoMediaModule", {"libvedodor_media.so"}},
                                           MissingCase{"NoCurlModule", {"libvedodor_curl.so"}},
                                           MissingCase{"NoSecretModule", {"libvedodor_secret.so"}},
                                           MissingCase{"NoZipModule", {"libvedodor_zip.so"}}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vd::test
