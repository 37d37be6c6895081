/*
 * Runs the process helpers against real processes: a copy of the sleep program under a long
 * non-ASCII name is started detached, found by id, by full path and in the process list, then
 * killed and reaped. The test program's own id, path and folder are checked against each other,
 * and the file search is checked for wildcards, case and what it leaves out.
 */
#include "platform/process/process.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace vd;

// Polls the condition every 10 ms for up to 500 tries, about five seconds, then asks once more so
// a condition that comes true during the last sleep still counts.
bool waitFor(const std::function<bool()>& pred) {
    for (int i = 0; i < 500; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

TEST(Process, AStartedCopyIsFoundByItsFullPathAndEnded) {
    test::TempDir dir;
    // A program under the launcher's name; comm would cut this name at 15 bytes.
    std::string program = dir.file("岚川VEdodor");
    std::filesystem::copy_file("/bin/sleep", program);

    // The argument 30 keeps the copy asleep well beyond the checks below, which end it themselves.
    int id = process::startDetached(program, {"30"}, dir.path());
    ASSERT_GT(id, 0);
    EXPECT_TRUE(process::exists(id));
    EXPECT_EQ(process::executableOf(id), program);

    bool listed = false;
    for (const auto& p : process::list()) listed |= p.id == id && p.executable == program;
    EXPECT_TRUE(listed);

    EXPECT_TRUE(process::kill(id));
    ::waitpid(id, nullptr, 0);  // it is our child here; reap it so the id is gone
    EXPECT_TRUE(waitFor([&] { return !process::exists(id); }));
    EXPECT_EQ(process::executableOf(id), "");
    // A program that is not there gives id 0.
    EXPECT_EQ(process::startDetached(dir.file("missing")), 0);
}

TEST(Process, OwnIdentity) {
    EXPECT_EQ(process::executableOf(process::ownId()), process::ownExecutable());
    EXPECT_EQ(process::ownFolder() + "/" + std::filesystem::path(process::ownExecutable()).filename().string(),
              process::ownExecutable());
    EXPECT_FALSE(process::exists(0));
    EXPECT_FALSE(process::exists(-1));
    EXPECT_FALSE(process::kill(0));

    EXPECT_TRUE(process::runs(process::ownId(), process::ownExecutable()));
    EXPECT_FALSE(process::runs(process::ownId(), "/bin/sleep"));
    // A stored id beyond the range of ids must not wrap onto ours.
    EXPECT_FALSE(process::runs(process::ownId() + (1LL << 32), process::ownExecutable()));
    EXPECT_FALSE(process::runs(0, process::ownExecutable()));
}

TEST(Process, FileSearchMatchesWildcardsWithoutCase) {
    test::TempDir dir;
    for (const char* name : {"BASS_fx.DLL", "bass_aac.dll", "bass.dll", "岚川VEdodor.zip", "a.zip.txt", "x.ZIP"})
        test::writeAll(dir.file(name), "x");
    std::filesystem::create_directory(dir.file("folder.zip"));

    // Names come back in byte order, so upper case sorts first; a.zip.txt and the folder
    // folder.zip do not match *.zip.
    EXPECT_EQ(process::findFiles(dir.path(), "bass_*.dll"), (std::vector<std::string>{"BASS_fx.DLL", "bass_aac.dll"}));
    EXPECT_EQ(process::findFiles(dir.path(), "*.zip"), (std::vector<std::string>{"x.ZIP", "岚川VEdodor.zip"}));
    EXPECT_EQ(process::findFiles(dir.path(), "bas?.dll"), (std::vector<std::string>{"bass.dll"}));
    EXPECT_TRUE(process::findFiles(dir.file("none"), "*").empty());
}

}  // namespace
