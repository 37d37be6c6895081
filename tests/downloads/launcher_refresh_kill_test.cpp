// The player's refresh of the launcher killed before each of its changes on
// disk, in a process of its own: every kill leaves a launcher that runs, the
// old one or the new one, at its name, and the next start leaves the new files
// whole and no work folder behind.
#include "common/gbk.h"
#include "platform/process/file_version.h"
#include "tests/platform/zip/refuse_links.h"
#include "tests/support/child_program.h"
#include "tests/support/download_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A launcher that runs and says which it is, carrying its version.
std::string launcherScript(const std::string& says, const std::string& version) {
    return "#!/bin/sh\necho " + says + "\nexit 0\n# " + process::versionMarker(version) + "\n";
}

// What the program at `path` says when it runs; empty when it cannot run.
std::string run(const fs::path& path) {
    std::string said;
    if (FILE* out = ::popen(("'" + path.string() + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) said.append(buffer, n);
        if (::pclose(out) != 0) said += "(failed)";
    }
    return said;
}

using Files = std::map<std::string, std::string>;

// The software folder's regular files and what they hold, the player's folder left out.
Files filesIn(const fs::path& software) {
    Files files;
    for (auto it = fs::recursive_directory_iterator(software); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == "center") it.disable_recursion_pending();
        else if (it->is_regular_file()) files[it->path().lexically_relative(software).string()] = readAll(it->path());
    }
    return files;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// `refused`: the folder makes no hard links (as FAT does), so the replaced files are copied aside.
void killAtEveryStep(bool refused) {
    const std::vector<std::string> environment = refused ? refusedLinksEnvironment() : std::vector<std::string>{};
    const std::string oldLauncher = launcherScript("old-launcher", "1.0.0.8");
    const std::string newLauncher = launcherScript("new-launcher", "1.0.0.9");
    const Files before{{"岚川VEdodor", oldLauncher}, {"帮助.txt", "旧帮助"}, {"skin/b.png", "old b"}};
    const Files after{
        {"岚川VEdodor", newLauncher}, {"帮助.txt", "新帮助"}, {"skin/b.png", "new b"}, {"新文件.txt", "新"}};
    DownloadServer server;
    server.serve("/packages/launcher.zip", {zipBytes({zipProgram("岚川VEdodor", newLauncher),
                                                      {"帮助.txt", "新帮助"},
                                                      {"skin/b.png", "new b"},
                                                      {"新文件.txt", "新"}})});
    server.serve("/uptxt.html",
                 {*gbk::fromUtf8("updata版本【1.0.0.9】updata地址【" + server.url("/packages/launcher.zip") + "】")});

    struct Software {
        TempDir dir;
        fs::path folder = fs::path(dir.path()) / "software";
        fs::path center = folder / "center";
        fs::path launcher = folder / "岚川VEdodor";
    };
    auto prepare = [&](Software& s) {
        fs::create_directories(s.center);
        fs::create_directories(s.folder / "skin");
        for (const auto& [name, bytes] : before) writeAll((s.folder / name).string(), bytes);
        fs::permissions(s.launcher, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    };
    // A start of the player's refresh, killed before step n (0: never); how it ended and what it said.
    auto refresh = [&](Software& s, int n) {
        ChildProgram child({VEDODOR_REFRESH_CHILD, server.url("/uptxt.html"), std::to_string(n)}, s.center.string(),
                           environment, s.dir.file("child.log"));
        EXPECT_GT(child.id(), 0);
        if (!child.waitEnd(90s)) ADD_FAILURE() << "step " << n << ": it did not end\n" << child.said();
        const bool killed = child.endedBySignal(SIGKILL);
        EXPECT_TRUE(n > 0 ? killed || child.endedWithStatusZero() : child.endedWithStatusZero())
            << "step " << n << ": " << child.howItEnded() << "\n"
            << child.said();
        return std::make_pair(killed, child.said());
    };

    // A whole refresh counts the steps.
    Software whole;
    prepare(whole);
    ASSERT_EQ(run(whole.launcher), "old-launcher\n");
    const std::string said = refresh(whole, 0).second;
    ASSERT_EQ(filesIn(whole.folder), after) << said;
    int steps = 0;
    ASSERT_EQ(std::sscanf(said.substr(said.find("steps ")).c_str(), "steps %d", &steps), 1) << said;
    ASSERT_GE(steps, 10) << said;

    int oldOnes = 0, newOnes = 0, cutShort = 0, copies = 0;
    for (int n = 1; n <= steps; ++n) {
        Software s;
        prepare(s);
        const auto [killed, what] = refresh(s, n);
        ASSERT_TRUE(killed) << "step " << n << " of " << steps << " came\n" << what;
        const std::string launcherSays = run(s.launcher);
        EXPECT_TRUE(launcherSays == "old-launcher\n" || launcherSays == "new-launcher\n")
            << what << "the launcher said: " << launcherSays;
        cutShort += what.find(": copy aside ") != std::string::npos;
        copies += what.find(": rename copy aside ") != std::string::npos;
        oldOnes += launcherSays == "old-launcher\n";
        newOnes += launcherSays == "new-launcher\n";

        // The next start finishes the refresh, or makes it again.
        refresh(s, 0);
        EXPECT_EQ(filesIn(s.folder), after) << what;
        EXPECT_EQ(run(s.launcher), "new-launcher\n") << what;
        // No package, no work folder, not even an empty one.
        EXPECT_EQ(namesIn(s.folder), (std::set<std::string>{"center", "skin", "岚川VEdodor", "帮助.txt", "新文件.txt"}))
            << what;
    }
    EXPECT_GT(oldOnes, 0);
    EXPECT_GT(newOnes, 0);
    // Kills with a copy begun and with a whole copy not yet at its name aside, one of each for each replaced
    // file: the next start never takes such a copy for the old file.
    EXPECT_EQ(cutShort, refused ? 3 : 0);
    EXPECT_EQ(copies, refused ? 3 : 0);
}

TEST(LauncherRefreshKill, EveryKillLeavesAWorkingLauncherAndTheNextStartFinishesTheRefresh) { killAtEveryStep(false); }

TEST(LauncherRefreshKill, WhereHardLinksAreRefusedTooEveryKillLeavesAWorkingLauncher) { killAtEveryStep(true); }

}  // namespace
}  // namespace vd::test
