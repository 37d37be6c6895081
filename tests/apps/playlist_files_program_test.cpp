// The player as it ships, started over playlist files that are no files it
// made: a folder, a FIFO, a list beyond its bound. It neither aborts nor hangs:
// it says which file it could not read, keeps going, and leaves a folder or a
// FIFO where it found it; a list beyond its bound is set aside like a damaged one.
#include "common/gbk.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/player_install.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each expected box starts with kUnread and the file's name; kLeftAlone follows when the name is a
// folder or FIFO, and kSetAside when the file was moved aside.
const std::string kUnread = "播放列表文件已损坏，未能读取：";
const std::string kLeftAlone = "\n它不是普通文件，已原样保留，保存播放列表时不会替换它";
const std::string kSetAside = "\n原文件已另存为：";

// One way to put something at a playlist's name that the player did not write, with what it must
// say and what must be left behind.
struct BadFileCase {
    const char* name;
    // Builds the bad entry inside the center before the player is started.
    std::function<void(const fs::path& center)> make;
    // Extra settings lines, appended after the base settings.
    std::vector<std::string> settings;
    std::vector<std::string> boxes;  // the start of each box's text, in order
    // Runs only after both processes have been ended, to inspect what the player left in the
    // center.
    std::function<void(const fs::path& center)> check;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class PlaylistFilesProgram : public SharedServerSuite<::testing::TestWithParam<BadFileCase>> {};

// Flow: write the settings, plant the bad file, start the player on a private display, wait for
// its last box, then check that the loop still works, that the boxes came in order, and what
// remains on disk.
TEST_P(PlaylistFilesProgram, SaysWhichFileItCouldNotReadAndKeepsRunning) {
    const BadFileCase& c = GetParam();
    ASSERT_TRUE(server_->running()) << server_->error() << server_->log();
    PlayerInstall install;
    const fs::path& center = install.center;
    install.placePlayer(VEDODOR_PLAYER_PROGRAM);
    // The launcher that started it.
    ChildProgram& stand = install.startStandIn(install.launcher);
    ASSERT_GT(stand.id(), 0);

    // With ui.answer_boxes set, every box answers itself and shows up in the output as "box:
    // title: text", which is what the searches below match.
    std::string settings = "ui.answer_boxes = 1\n" + serverSettings(*server_) +
                           "update.page_url = " + server_->webBase() + "/uptxt.html\n";
    for (const std::string& line : c.settings) settings += line + "\n";
    const std::string settingsFile = install.dir.file("settings.conf");
    writeAll(settingsFile, settings);
    // Planted after the settings are written and before the player starts, so the player meets it
    // during its start.
    c.make(center);

    // A real display rather than the offscreen platform, since waitForWorkingLoop must see the
    // main window show.
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no display";
    std::vector<std::string> environment = display.environment();
    environment.insert(environment.end(), {"VEDODOR_SETTINGS=" + settingsFile, "SDL_AUDIODRIVER=dummy"});
    ChildProgram run({install.player.string()}, center.string(), environment, install.dir.file("program.log"));
    ASSERT_GT(run.id(), 0);
    // Only the last box is waited for; if it never comes, waitUntil returns after 120 s and the
    // ordered search below reports which box is missing.
    const std::string last = "box: 温馨提示：: " + c.boxes.back();
    run.waitUntil([&] { return run.said().find(last) != std::string::npos; }, 120s);
    // Past its last box it goes on running: its main window shows, and its loop answers.
    EXPECT_EQ(display.waitForWorkingLoop(run, 60s), "");
    const std::string said = run.said();
    // Each search starts one past the previous match, so the boxes must appear in the listed
    // order, e.g. music2.dll's box only counts after music.dll's.
    std::size_t from = 0;
    for (const std::string& box : c.boxes) {
        const auto at = said.find("box: 温馨提示：: " + box, from);
        EXPECT_NE(at, std::string::npos) << "no box \"" << box << "\" (in this order); it said:\n" << said;
        if (at != std::string::npos) from = at + 1;
    }
    for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(said.find(report), std::string::npos) << said;
    // Both programs are ended before check runs, so the center is inspected with no process still
    // holding it.
    run.end();
    stand.end();
    c.check(center);
}

// An ASSERT inside a void helper returns only from the helper, so a failed mkfifo still lets the
// test run on into its later checks.
void makeFifo(const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }

// A list of one song, enciphered as the player writes it, of more than 64 bytes.
const std::string& sealedList() {
    // Static, so the same ciphertext is written and later compared byte for byte; the plaintext
    // alone is 101 bytes (1 + 80 + 20), already past the 64-byte bound the case sets.
    static const std::string sealed = *crypto::encryptData(
        *gbk::fromUtf8("|" + std::string(80, 'a') + "|01:00|||/m/a.mp3\r\n"), settings::text("playlist.key"));
    return sealed;
}

INSTANTIATE_TEST_SUITE_P(
    NoFileOfOurs, PlaylistFilesProgram,
    ::testing::Values(BadFileCase{"PlaylistIsAFolder",
                                  [](const fs::path& center) {
                                      // The file inside shows that the folder's contents survive,
                                      // not just the folder itself.
                                      fs::create_directory(center / "music.dll");
                                      writeAll((center / "music.dll" / "someone's.txt").string(), "kept");
                                  },
                                  {},
                                  {kUnread + "music.dll" + kLeftAlone},
                                  [](const fs::path& center) {
                                      EXPECT_EQ(readAll((center / "music.dll" / "someone's.txt").string()), "kept");
                                  }},
                      BadFileCase{"PlaylistIsAFifoAndAlbumsAFolder",
                                  [](const fs::path& center) {
                                      // Two bad names in one start, so two boxes are expected,
                                      // music.dll's first.
                                      makeFifo(center / "music.dll");
                                      fs::create_directory(center / "music2.dll");
                                  },
                                  {},
                                  {kUnread + "music.dll" + kLeftAlone, kUnread + "music2.dll" + kLeftAlone},
                                  [](const fs::path& center) {
                                      EXPECT_TRUE(fs::is_fifo(center / "music.dll"));
                                      EXPECT_TRUE(fs::is_directory(center / "music2.dll"));
                                  }},
                      BadFileCase{
                          "PlaylistBeyondItsBound",
                          [](const fs::path& center) { writeAll((center / "music.dll").string(), sealedList()); },
                          {"files.playlist_max_bytes = 64"},
                          {kUnread + "music.dll" + kSetAside},
                          [](const fs::path& center) {
                              // A list beyond its bound is moved away, so nothing is left at its
                              // name.
                              EXPECT_FALSE(fs::exists(center / "music.dll"));
                              // Exactly one entry named "music.dll.damaged-" plus a suffix must
                              // exist, and it must hold the original bytes.
                              int aside = 0;
                              for (const auto& entry : fs::directory_iterator(center))
                                  if (entry.path().filename().string().starts_with("music.dll.damaged-")) {
                                      ++aside;
                                      EXPECT_TRUE(readAll(entry.path().string()) == sealedList())
                                          << "kept byte for byte";
                                  }
                              EXPECT_EQ(aside, 1);
                          }}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vd::test
