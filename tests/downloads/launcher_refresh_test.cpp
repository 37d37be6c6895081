/*
 * Exercises the launcher refresh module inside a player fixture, using a stub download engine and
 * a local server that publishes the update page. Each test seeds the software folder, loads the
 * update strip and runs the background tasks that the load spawned. Download events are raised
 * through the stub engine and pumped on the UI loop, and strip timer ticks come from advancing the
 * loop's clock. The assertions read the launcher's version marker, leftover zip files, the strip's
 * controls, message boxes and recorded exit requests.
 */
#include "downloads/launcher_refresh/launcher_refresh.h"
#include "common/gbk.h"
#include "common/settings.h"
#include "downloads/launcher_refresh/launcher_refresh_module.h"
#include "platform/process/file_version.h"
#include "platform/process/process.h"
#include "tests/downloads/stub_engine.h"
#include "tests/platform/ui/recording_view.h"
#include "tests/platform/zip/refuse_links.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/support/canned_http_server.h"
#include "tests/support/download_server.h"
#include "tests/support/zip_writer.h"

#include <set>

namespace vd::test {
namespace {

namespace fs = std::filesystem;

// Builds the page as the server sends it: UTF-8 text converted to GBK, with the launcher version
// and package URL placed in the bracketed fields after the updata labels.
std::string pageFor(const std::string& launcherVersion, const std::string& packageUrl) {
    return *gbk::fromUtf8("更新说明【说明】最新版本【9.9】下载地址2【http://h/岚川VEdodor.zip】\nupdata版本【" +
                          launcherVersion + "】updata地址【" + packageUrl + "】");
}

// Stands in for a launcher binary: a body, a gap of 32 zero bytes, then the marker that
// process::fileVersion reads back, so an old and a new launcher differ by version alone.
std::string launcherWithVersion(const std::string& version, const std::string& body = "old launcher") {
    return body + std::string(32, '\0') + process::versionMarker(version);
}

class LauncherRefreshTest : public PlayerFixture {
protected:
    LauncherRefreshTest() {
        makePlayer({.modules = {&module}});
        player->bind();
        server.serve("/uptxt.html", {pageFor("1.0.0.9", "http://127.0.0.1:1/packages/岚川VEdodor2.zip")});
        settings::set("update.page_url", server.url("/uptxt.html"));
    }
    ~LauncherRefreshTest() override { settings::resetToDefaults(); }

    LauncherUpdateWindow& strip() { return windows->launcherUpdateWindow; }
    downloads::LauncherRefresh& refresh() { return module.refresh(); }
    std::string launcher() { return (software / "岚川VEdodor").string(); }
    std::string package() { return (software / "岚川VEdodor2.zip").string(); }
    int id() { return refresh().launcherDownloader().id; }
    // Looks up the package downloader by the id the refresh holds; at() throws when the engine has
    // made no downloader with that id.
    StubEngine::Downloader& download() { return engine.downloaders.at(id()); }
    // An event of the package download, as the engine raises it, taken by the UI thread.
    void raise(int code, std::int64_t value) {
        // The pump lets the UI loop run the module's handler before the caller asserts.
        engine.raise(id(), code, value);
        loop.pump();
    }

    // The start-up loads the strip; its check, and what that starts, run to their end.
    // The published launcher 1.0.0.9 with a help file arrives whole, and the engine says it finished.
    void finishNewLauncherPackage() {
        const std::string bytes =
            zipBytes({zipProgram("岚川VEdodor", launcherWithVersion("1.0.0.9", "new launcher")), {"帮助.txt", "帮助"}});
        writeAll(package(), bytes);
        raise(3, static_cast<std::int64_t>(bytes.size()));
        raise(4, static_cast<std::int64_t>(bytes.size()));
    }
    void loadAndCheck() {
        strip().load(&windows->mainWindow);
        runThreads();
    }
    // Each call runs only tasks spawned since the last call, in order, because ran keeps its
    // place; a second call after the finish event therefore runs just the work that event started.
    void runThreads() {
        for (; ran < spawned.size(); ++ran) {
            // The task is copied, not referenced, because running it can spawn more tasks and grow
            // the vector under a reference. Exits are swallowed so the test can read the recorded
            // exits afterwards.
            std::function<void()> task = spawned[ran];
            runOffUi([task] {
                try {
                    task();
                } catch (const hooks::ProcessExit&) {}
            });
        }
    }
    std::vector<std::string> zipsIn(const fs::path& folder) { return process::findFiles(folder.string(), "*.zip"); }

    StubEngine engine;
    // Built on the stub engine, so a started download only counts starts and records its
    // parameters.
    downloads::LauncherRefreshModule module{engine};
    DownloadServer server;
    std::size_t ran = 0;
};

TEST_F(LauncherRefreshTest, EqualVersionsLeaveTheLauncherAndRemoveTheStrip) {
    writeAll(launcher(), launcherWithVersion("1.0.0.9"));
    writeAll(package(), "left over");
    writeAll((software / "other.zip").string(), "left over");
    loadAndCheck();
    EXPECT_EQ(refresh().launcherDir(), software.string());
    EXPECT_TRUE(strip().destroyed());
    EXPECT_EQ(download().starts, 0);
    EXPECT_TRUE(zipsIn(software).empty());
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_TRUE(exits.empty());
}

// A launcher of another version, or none at all: the package is fetched and unpacked over the software folder.
TEST_F(LauncherRefreshTest, ADifferentVersionIsDownloadedAndUnpacked) {
    // The player is made again each round because the previous round ends with the strip
    // destroyed.
    for (bool present : {true, false}) {
        if (present) writeAll(launcher(), launcherWithVersion("1.0.0.8"));
        else fs::remove(launcher());
        makePlayer({.modules = {&module}});
        player->bind();
        loadAndCheck();
        EXPECT_TRUE(strip().visible()) << present;
        EXPECT_EQ(download().starts, 1) << present;
        EXPECT_EQ(download().params.url, "http://127.0.0.1:1/packages/岚川VEdodor2.zip");
        EXPECT_EQ(download().params.target, package()) << "the package's own file";
        EXPECT_EQ(strip().时钟1.interval(), 1000u);

        // The timer ticks every 1000 ms; a tick before any size is known shows 0%.
        loop.advance(1000);  // no size yet
        EXPECT_EQ(strip().标签进度.text(), "更新update程序 0%  ");
        // Size event 3 announces 1572864 bytes; with 786432 received, 786432 * 100 / 1572864 = 50.
        // A speed of 153600 bytes/s shows as 153600 / 1024 = 150 KB/S.
        raise(3, 1572864);
        download().bytes = 786432;
        download().speed = 153600;
        loop.advance(1000);
        EXPECT_EQ(strip().进度条EX1.position(), 50);
        EXPECT_EQ(strip().标签进度.text(), "更新update程序 50%  ");
        EXPECT_EQ(strip().标签下载速度.text(), "下载速度：150 KB/S");

        finishNewLauncherPackage();
        runThreads();
        EXPECT_EQ(process::fileVersion(launcher()), "1.0.0.9") << present;
        EXPECT_EQ(readAll((software / "帮助.txt").string()), "帮助");
        EXPECT_TRUE(zipsIn(software).empty()) << present;
        EXPECT_TRUE(strip().destroyed()) << present;
        // An interval of 0 means the timer was stopped along with the strip.
        EXPECT_EQ(strip().时钟1.interval(), 0u);
        EXPECT_TRUE(process::findFiles(center.string(), "*").empty()) << "nothing strays into the player's folder";
    }
}

// A software folder that makes no hard links (a USB stick's FAT or exFAT): the old launcher is copied aside,
// and the new one goes in all the same.
TEST_F(LauncherRefreshTest, WhereHardLinksAreRefusedTheNewLauncherGoesInAllTheSame) {
    // While this object lives, hard links in the test folders fail.
    RefusedLinks links;
    writeAll(launcher(), launcherWithVersion("1.0.0.8"));
    writeAll((software / "帮助.txt").string(), "旧帮助");
    loadAndCheck();
    ASSERT_EQ(download().starts, 1);
    finishNewLauncherPackage();
    runThreads();
    EXPECT_EQ(process::fileVersion(launcher()), "1.0.0.9");
    EXPECT_EQ(readAll((software / "帮助.txt").string()), "帮助");
    EXPECT_TRUE(strip().destroyed());
    // Listing the folder shows that only the player folder, the launcher and the help file remain.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(software)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"center", "岚川VEdodor", "帮助.txt"})) << "no package, no work folder";
}

// A download that makes no progress leaves the strip as it is: its ticks go on
// but write nothing new, so no control of it is refreshed, laid out or painted.
TEST_F(LauncherRefreshTest, TicksOfADownloadThatStandsStillRefreshNothing) {
    writeAll(launcher(), launcherWithVersion("1.0.0.8"));
    loadAndCheck();
    raise(3, 1 << 20);
    loop.advance(1000);
    ASSERT_EQ(strip().标签进度.text(), "更新update程序 0%  ");
    // Each recorder logs the text its control shows. The original views are kept in shown and put
    // back at the end, so the fixture's teardown sees them again.
    RecordingView progress([&] { return strip().标签进度.text(); });
    RecordingView speed([&] { return strip().标签下载速度.text(); });
    RecordingView bar([&] { return std::to_string(strip().进度条EX1.position()); });
    std::vector<std::pair<ui::Control*, RecordingView*>> watched = {
        {&strip().标签进度, &progress}, {&strip().标签下载速度, &speed}, {&strip().进度条EX1, &bar}};
    std::vector<ui::ControlView*> shown;
    for (auto [control, view] : watched) {
        shown.push_back(control->view());
        control->setView(view);
        view->seen.clear();  // what attaching showed
    }
    loop.advance(5000);
    for (auto [control, view] : watched) EXPECT_TRUE(view->seen.empty()) << control->name();
    // 524288 of 1048576 bytes gives 50%. The speed was never set, so its label text is unchanged
    // and not rewritten.
    download().bytes = 1 << 19;
    loop.advance(1000);
    EXPECT_EQ(progress.seen, std::vector<std::string>{"更新update程序 50%  "});
    EXPECT_EQ(bar.seen, std::vector<std::string>{"50"});
    EXPECT_TRUE(speed.seen.empty());
    for (std::size_t i = 0; i < watched.size(); ++i) watched[i].first->setView(shown[i]);
}

TEST_F(LauncherRefreshTest, ARefusedPackageKeepsTheOldLauncherQuietly) {
    writeAll(launcher(), launcherWithVersion("1.0.0.8"));
    const std::string slip = zipBytes({zipProgram("岚川VEdodor", "new"), {"../evil", "x"}});
    const std::string good = zipBytes({zipProgram("岚川VEdodor", "new")});
    struct Case {
        const char* what;
        std::string bytes;
        std::int64_t announced;
    };
    // The first case carries an entry that climbs out of the folder. The second announces 99999
    // bytes, but the file is shorter. An announced value of 0 raises no size event.
    for (const Case& c : {Case{"zip-slip", slip, 0}, Case{"shorter than announced", good, 99999}}) {
        // Each case a player of its own: the first one's strip is gone after it.
        makePlayer({.modules = {&module}});
        player->bind();
        loadAndCheck();
        ASSERT_EQ(download().starts, 1) << c.what;
        writeAll(package(), c.bytes);
        if (c.announced) raise(3, c.announced);
        raise(4, static_cast<std::int64_t>(c.bytes.size()));
        runThreads();
        EXPECT_EQ(process::fileVersion(launcher()), "1.0.0.8") << c.what;
        EXPECT_FALSE(fs::exists(dir.file("evil"))) << c.what;
        EXPECT_TRUE(zipsIn(software).empty()) << c.what;
        EXPECT_TRUE(strip().destroyed()) << c.what;
    }
    EXPECT_TRUE(desktop.boxes().empty()) << "not reported";
}

// A refresh killed half-way, the launcher moved aside and the new one not yet in: the next start finishes it.
TEST_F(LauncherRefreshTest, ARefreshCutShortIsFinishedBeforeTheCheck) {
    // The state left by a killed refresh: the new launcher in the unpack folder, the old one in
    // the replaced folder, and none in place. Loading moves the new launcher in and removes both
    // folders before any check.
    fs::create_directories(software / ".unpack-r4nd0m");
    fs::create_directories(software / ".replaced-r4nd0m");
    writeAll((software / ".unpack-r4nd0m" / "岚川VEdodor").string(), launcherWithVersion("1.0.0.9", "new launcher"));
    writeAll((software / ".replaced-r4nd0m" / "岚川VEdodor").string(), launcherWithVersion("1.0.0.8"));
    loadAndCheck();
    EXPECT_EQ(process::fileVersion(launcher()), "1.0.0.9");
    EXPECT_EQ(download().starts, 0) << "the finished refresh counts";
    EXPECT_TRUE(strip().destroyed());
    EXPECT_FALSE(fs::exists(software / ".unpack-r4nd0m"));
    EXPECT_FALSE(fs::exists(software / ".replaced-r4nd0m"));
}

// A 503 answer is requested twice before the player gives up with one box and an immediate exit
// with status 0.
TEST_F(LauncherRefreshTest, AnUnreachablePageEndsThePlayer) {
    CannedHttpServer down(httpAnswer(503, "busy"));
    settings::set("update.page_url", down.url("/uptxt.html"));
    loadAndCheck();
    EXPECT_EQ(down.requests().size(), 2u);
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes()[0].text, "请检查您的网络是否故障！");
    EXPECT_EQ(desktop.boxes()[0].title, "网络故障");
    EXPECT_EQ(exits, (std::vector<std::pair<hooks::ExitKind, int>>{{hooks::ExitKind::Immediate, 0}}));
}

}  // namespace
}  // namespace vd::test
