/*
 * Tests the player update flow from page to start. The launcher reads an update page: GBK from the
 * main URL, UTF-8 from the fallback. It compares the page's version with the installed player's
 * and either starts the player at once, or downloads the package into center, checks and unpacks
 * it, and then starts the player. PlayerUpdate and PlayerPackage use StubEngine, where the test
 * raises the download events by hand. PlayerUpdateOverHttp uses the curl engine against local
 * servers. The fixture holds spawned task bodies until runSpawned runs them, so each test decides
 * when the check, the install and the player start happen.
 */
#include "platform/crypto/file_digest.h"
#include "platform/http/curl_download_engine.h"
#include "tests/downloads/stub_engine.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/platform/zip/refuse_links.h"
#include "tests/support/canned_http_server.h"
#include "tests/support/download_server.h"
#include "tests/support/zip_writer.h"

#include <cerrno>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using PlayerUpdate = LauncherFixtureOf<StubEngine>;
using PlayerUpdateOverHttp = LauncherFixtureOf<http::CurlDownloadEngine>;

// Box text and title in the "text|title" form of boxTexts, expected for each refused package in
// ARefusedPackageKeepsTheOldPlayer.
const std::string kInstallFailed = "更新过程解压出错，请在‘软件目录\\center’中手动解压，谢谢|温馨提示：";

TEST_F(PlayerUpdate, EqualVersionsStartThePlayerAtOnce) {
    // Installed and published versions are equal, so no download happens.
    writeAll(player(), programWithVersion("2.0.0.7"));
    writeAll((center / "岚川VEdodor.zip").string(), "left over");
    // Left-over archives in center; both are gone after the check, including the one with the
    // upper-case extension.
    writeAll((center / "other.ZIP").string(), "left over");
    DownloadServer server;
    // Notes containing a full-width semicolon reach the notes box unchanged.
    server.serve("/uptxt.html", {updatePageBytes("2.0.0.7", server.url("/岚川VEdodor.zip"), "第一行；第二行")});
    settings::set("update.page_url", server.url("/uptxt.html"));

    launcher.start();
    runSpawned();
    EXPECT_EQ(startsSoFar(), (std::vector<std::pair<std::string, std::string>>{{player(), center.string()}}));
    EXPECT_EQ(window.标签版本.text(), "本地：2.0.0.7");
    EXPECT_EQ(window.标签官方.text(), "官方：2.0.0.7");
    EXPECT_EQ(window.编辑框更新说明.text(), "第一行；第二行");
    EXPECT_FALSE(fs::exists(center / "岚川VEdodor.zip"));
    EXPECT_FALSE(fs::exists(center / "other.ZIP"));
    EXPECT_EQ(engine.downloaders.at(launcher.update().packageDownloader().id).starts, 0) << "nothing downloaded";
    // No download started, so the timer stays off and the progress and size labels keep their
    // first text.
    EXPECT_EQ(window.时钟1.interval(), 0u);
    EXPECT_EQ(window.标签进度.text(), "0%");
    EXPECT_EQ(window.标签文件大小.text(), "文件大小：");
    EXPECT_TRUE(boxTexts().empty());
}

// Any other version counts as newer, an older one too; the whole way over HTTP.
TEST_F(PlayerUpdateOverHttp, ADifferentVersionIsDownloadedCheckedInstalledAndStarted) {
    writeAll(player(), programWithVersion("2.0.0.7"));
    const std::string notes(700000, 'n');  // a package big enough to be counted
    DownloadServer server;
    server.serve(
        "/packages/player.zip",
        {zipBytes({zipProgram("岚川VEdodor", programWithVersion("2.0.0.6", "new player")), {"说明.txt", notes}})});
    server.serve("/uptxt.html", {updatePageBytes("2.0.0.6", server.url("/packages/player.zip"))});
    settings::set("update.page_url", server.url("/uptxt.html"));

    launcher.start();
    runSpawned();
    // Once the download starts, the progress timer runs at 1000 ms.
    EXPECT_EQ(window.时钟1.interval(), 1000u);
    EXPECT_EQ(window.标签版本.text(), "本地：2.0.0.7");
    EXPECT_EQ(window.标签官方.text(), "官方：2.0.0.6");
    // Waits for the curl engine to finish the transfer, after which the installer task is spawned.
    ASSERT_TRUE(pumpUntil([&] { return spawnedCount() == 3; })) << "the finished package goes to an installer";
    runSpawned();

    EXPECT_EQ(startsSoFar(), (std::vector<std::pair<std::string, std::string>>{{player(), center.string()}}));
    EXPECT_EQ(process::fileVersion(player()), "2.0.0.6");
    EXPECT_EQ(readAll((center / "说明.txt").string()), notes);
    // The kept package's size is what the size label shows, through packageSizeText.
    const auto size = static_cast<std::int64_t>(fs::file_size(center / "岚川VEdodor.zip"));
    EXPECT_EQ(window.标签文件大小.text(), launcher::packageSizeText(size)) << "the package stays until the next check";
    // One timer tick after the finish shows full progress.
    loop.advance(1000);
    EXPECT_EQ(window.进度条EX1.position(), 100);
    EXPECT_EQ(window.标签进度.text(), "100%  ");
    EXPECT_TRUE(boxTexts().empty());
}

// Installed 1.0 against a published 2.0, so SetUp ends with a started package download on the stub
// engine.
class PlayerPackage : public PlayerUpdate {
protected:
    // The launcher has checked a page with another version and started the download.
    void SetUp() override {
        writeAll(player(), programWithVersion("1.0"));
        server.serve("/uptxt.html", {updatePageBytes("2.0", "http://127.0.0.1:1/packages/岚川VEdodor.zip")});
        settings::set("update.page_url", server.url("/uptxt.html"));
        launcher.start();
        runSpawned();
    }
    // The downloader id, which is also the key into StubEngine's downloaders map.
    int id() { return launcher.update().packageDownloader().id; }
    StubEngine::Downloader& download() { return engine.downloaders.at(id()); }
    // An event of the package download, as the engine raises it, taken by the UI thread.
    void raise(int code, std::int64_t value) {
        engine.raise(id(), code, value);
        // One pump lets the UI thread handle the raised event.
        pumpUntil([] { return true; });
    }
    // The transfer ends with these bytes in the package file: size event (0: none announced), finish event.
    // The size event always comes, so no case inherits the size of the one before.
    void finish(const std::string& bytes, std::int64_t announced, std::int64_t reported) {
        writeAll((center / "岚川VEdodor.zip").string(), bytes);
        raise(3, announced);
        raise(4, reported);
        // Runs the task the finish event spawned, which installs the package or reports the
        // refusal.
        runSpawned();
    }
    DownloadServer server;
};

TEST_F(PlayerPackage, TheDownloadGoesToThePackageFileOverHttpOnly) {
    // Exactly one start, from the check in SetUp.
    EXPECT_EQ(download().starts, 1);
    EXPECT_EQ(download().params.url, "http://127.0.0.1:1/packages/岚川VEdodor.zip");
    EXPECT_EQ(download().params.target, (center / "岚川VEdodor.zip").string());
    EXPECT_EQ(download().params.setting8, 5000);
    EXPECT_EQ(download().params.setting10, 10000);
    EXPECT_EQ(window.时钟1.interval(), 1000u);

    // Never fetched: reported as a package that cannot be fetched, and the installed player runs on.
    std::size_t starts = 0;
    // A file URL, an FTP URL and an empty address. Each check must report an invalid address,
    // start the installed player, and leave the download start count at one.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/岚川VEdodor.zip", ""}) {
        server.serve("/uptxt.html", {updatePageBytes("2.0", url)});
        // Run off the UI thread because the check shows a box that the UI thread must answer while
        // the check waits.
        runOffUi([&] { launcher.update().checkForUpdate(); });
        runSpawned();
        EXPECT_EQ(download().starts, 1) << "'" << url << "' is never fetched";
        ASSERT_FALSE(desktop.boxes().empty()) << url;
        EXPECT_EQ(boxTexts().back(), "更新包下载失败（下载地址无效），将启动当前版本|温馨提示：") << url;
        // The start count grows by one per URL, so `starts` accumulates across the loop.
        EXPECT_EQ(startsSoFar().size(), ++starts) << url;
    }
}

// A package that could not be written says why, from the errno the engine gave with its failure.
TEST_F(PlayerPackage, AWriteThatFailedSaysItsCause) {
    struct Case {
        int error;
        const char* reason;
    };
    // ENOSPC and EDQUOT both read as a full disk, EROFS as a read-only disk, and EACCES as no
    // access. EIO and 0 give the reason without a cause.
    const Case cases[] = {
        {ENOSPC, "（无法写入更新包：磁盘空间不足）"},
        {EDQUOT, "（无法写入更新包：磁盘空间不足）"},
        {EROFS, "（无法写入更新包：磁盘只读）"},
        {EACCES, "（无法写入更新包：没有访问权限）"},
        {EIO, "（无法写入更新包）"},
        {0, "（无法写入更新包）"},
    };
    for (const Case& c : cases) {
        const std::size_t boxes = desktop.boxes().size(), starts = startsSoFar().size();
        // The errno travels as the fourth argument alongside the failure event.
        engine.raise(id(), 8, 23 /* CURLE_WRITE_ERROR */, c.error);
        pumpUntil([] { return true; });
        runSpawned();
        ASSERT_EQ(desktop.boxes().size(), boxes + 1) << c.error;
        EXPECT_EQ(boxTexts().back(), std::string("更新包下载失败") + c.reason + "，将启动当前版本|温馨提示：")
            << c.error;
        EXPECT_EQ(startsSoFar().size(), starts + 1) << c.error;
    }
}

// A package that cannot be fetched is reported as such, with the reason, and the installed player starts.
TEST_F(PlayerUpdateOverHttp, APackageThatCannotBeFetchedIsReportedAndTheOldPlayerStarts) {
    writeAll(player(), programWithVersion("2.0.0.7"));
    // The FTP target. Its request list must be empty at the end, showing that the redirect to ftp
    // is never followed.
    CannedHttpServer ftp(httpAnswer(200, zipBytes({zipProgram("岚川VEdodor", programWithVersion("6.6", "ftp"))})));
    DownloadServer server;
    const std::string big = zipBytes({zipProgram("岚川VEdodor", programWithVersion("6.6", std::string(5000, 'b')))});
    server.serve("/missing.zip", {.body = "gone", .status = 404});
    server.serve("/to-ftp.zip", {.status = 302, .location = "ftp://127.0.0.1:" + ftp.url("/p.zip").substr(17)});
    // Chunked, so no size is announced and the limit must hold while bytes arrive; announced.zip
    // declares its too-large size up front.
    server.serve("/endless.zip", {.body = big, .chunked = true});
    server.serve("/announced.zip", {.body = big});
    settings::set("update.page_url", server.url("/uptxt.html"));
    // The 4000-byte limit sits below `big`, whose program alone carries 5000 bytes of body.
    settings::set("update.package_max_bytes", "4000");
    launcher.update().createGlobals();
    struct Case {
        std::string url;
        const char* reason;
    };
    const Case cases[] = {
        {server.url("/missing.zip"), "（服务器返回404）"},   {server.url("/to-ftp.zip"), "（下载地址无效）"},
        {server.url("/endless.zip"), "（更新包过大）"},      {server.url("/announced.zip"), "（更新包过大）"},
        {deadUrl("/岚川VEdodor.zip"), "（无法连接服务器）"},
    };
    for (const Case& c : cases) {
        server.serve("/uptxt.html", {updatePageBytes("6.6", c.url)});
        const std::size_t starts = startsSoFar().size();
        const std::size_t spawns = spawnedCount();
        const std::size_t boxes = desktop.boxes().size();
        runOffUi([&] { launcher.update().checkForUpdate(); });
        runSpawned();
        // One more spawned task than the check itself adds means the download's failure has been
        // taken; runSpawned then runs it.
        ASSERT_TRUE(pumpUntil([&] { return spawnedCount() > spawns + 1; })) << c.url << ": the failure is taken";
        runSpawned();
        ASSERT_EQ(desktop.boxes().size(), boxes + 1) << c.url;
        EXPECT_EQ(boxTexts().back(), std::string("更新包下载失败") + c.reason + "，将启动当前版本|温馨提示：") << c.url;
        EXPECT_EQ(startsSoFar().size(), starts + 1) << c.url;
        EXPECT_EQ(process::fileVersion(player()), "2.0.0.7") << c.url;
        // A package file may be left behind, but it never grew past the limit.
        if (fs::exists(center / "岚川VEdodor.zip")) {
            EXPECT_LE(fs::file_size(center / "岚川VEdodor.zip"), 4000u) << c.url;
        }
    }
    EXPECT_TRUE(ftp.requests().empty());
}

// What an install killed half-way left is finished at the next start, before the versions are read.
TEST_F(PlayerUpdate, AnInstallCutShortIsFinishedBeforeTheCheck) {
    DownloadServer server;
    server.serve("/uptxt.html", {updatePageBytes("2.0", "http://127.0.0.1:1/岚川VEdodor.zip")});
    settings::set("update.page_url", server.url("/uptxt.html"));
    // Killed between moving the old player aside and moving the new one in.
    fs::create_directories(center / ".unpack-x1y2z3");
    // Two folders sharing a suffix form one interrupted install: the new player sits in .unpack-,
    // the old one was moved aside into .replaced-.
    fs::create_directories(center / ".replaced-x1y2z3");
    writeAll((center / ".unpack-x1y2z3" / "岚川VEdodor").string(), programWithVersion("2.0", "new player"));
    writeAll((center / ".replaced-x1y2z3" / "岚川VEdodor").string(), programWithVersion("1.0"));
    fs::create_directories(center / ".unpack-aaaaaa" / "half");  // killed while unpacking

    launcher.start();
    runSpawned();
    // The new player was moved in, so its version matches the page's 2.0 and no download starts.
    EXPECT_EQ(process::fileVersion(player()), "2.0");
    EXPECT_EQ(startsSoFar(), (std::vector<std::pair<std::string, std::string>>{{player(), center.string()}}))
        << "the finished install counts: no download";
    EXPECT_FALSE(fs::exists(center / ".unpack-x1y2z3"));
    EXPECT_FALSE(fs::exists(center / ".replaced-x1y2z3"));
    // The half-unpacked folder has no .replaced- partner and is simply removed.
    EXPECT_FALSE(fs::exists(center / ".unpack-aaaaaa"));
}

TEST_F(PlayerPackage, ARefusedPackageKeepsTheOldPlayer) {
    const std::string good = zipBytes({zipProgram("岚川VEdodor", programWithVersion("2.0", "new player"))});
    const auto n = static_cast<std::int64_t>(good.size());
    struct Case {
        const char* what;
        std::string bytes;
        std::int64_t announced, reported;
        std::string sha256;
    };
    // Six refusals: an entry that leaves the folder, a truncated archive, fewer bytes than
    // announced, a reported count one short, a configured digest that differs, and a player only
    // inside a subfolder.
    const Case cases[] = {
        {"zip-slip", zipBytes({zipProgram("岚川VEdodor", "x"), {"../evil", "x"}}), 0, 0, ""},
        {"truncated", good.substr(0, good.size() - 30), 0, 0, ""},
        {"shorter than announced", good, n + 1, n, ""},
        {"the transfer counted other bytes", good, 0, n - 1, ""},
        {"another digest", good, n, n, std::string(64, '0')},
        {"no player at the top", zipBytes({zipProgram("center/岚川VEdodor", "x")}), 0, 0, ""},
    };
    for (const Case& c : cases) {
        settings::set("update.player_package_sha256", c.sha256);
        const std::size_t boxes = desktop.boxes().size();
        // A reported count of 0 in a case means the real byte count is reported.
        finish(c.bytes, c.announced, c.reported ? c.reported : static_cast<std::int64_t>(c.bytes.size()));
        ASSERT_EQ(desktop.boxes().size(), boxes + 1) << c.what;
        EXPECT_EQ(boxTexts().back(), kInstallFailed) << c.what;
        EXPECT_EQ(process::fileVersion(player()), "1.0") << c.what;
        EXPECT_TRUE(startsSoFar().empty()) << c.what;
        // The zip-slip entry must never land beside center in the software folder.
        EXPECT_FALSE(fs::exists(software / "evil")) << c.what;
    }

    // With the operator's digest and the announced size it goes in.
    writeAll(dir.file("good.zip"), good);
    // The digest is computed from the very bytes sent next, so only now do the digest, the
    // announced size and the reported count all match.
    settings::set("update.player_package_sha256", crypto::sha256OfFile(dir.file("good.zip")));
    const std::size_t boxes = desktop.boxes().size();
    finish(good, n, n);
    EXPECT_EQ(desktop.boxes().size(), boxes);
    EXPECT_EQ(process::fileVersion(player()), "2.0");
    EXPECT_EQ(startsSoFar(), (std::vector<std::pair<std::string, std::string>>{{player(), center.string()}}));
}

// A center folder that makes no hard links (a USB stick's FAT or exFAT): the package goes in. A whole package
// that cannot go in says so, leaves the old files as they were and starts the old player.
TEST_F(PlayerPackage, WhereHardLinksAreRefusedThePackageGoesInOrTheOldPlayerRuns) {
    RefusedLinks links;
    const std::string bytes =
        zipBytes({zipProgram("岚川VEdodor", programWithVersion("2.0", "new player")), {"说明.txt", "说明"}});
    // A non-empty folder stands where the package carries its notes file, so the whole package
    // cannot go in.
    fs::create_directories(center / "说明.txt" / "x");  // a folder where the package has a file
    finish(bytes, 0, static_cast<std::int64_t>(bytes.size()));
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(boxTexts().back(), "更新包无法安装（不是普通文件），将启动当前版本|温馨提示：");
    EXPECT_EQ(process::fileVersion(player()), "1.0");
    EXPECT_EQ(startsSoFar(), (std::vector<std::pair<std::string, std::string>>{{player(), center.string()}}));

    fs::remove_all(center / "说明.txt");
    const std::size_t boxes = desktop.boxes().size();
    finish(bytes, 0, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(desktop.boxes().size(), boxes);
    EXPECT_EQ(process::fileVersion(player()), "2.0");
    EXPECT_EQ(readAll((center / "说明.txt").string()), "说明");
    // Two player starts in all: the old player after the failed install and the new one now.
    EXPECT_EQ(startsSoFar().size(), 2u);
}

TEST_F(PlayerPackage, SizeSpeedPercentageAndTimeLeft) {
    // Each tick moves the fake clock on by one second, firing the 1000 ms timer once.
    auto tick = [&] { loop.advance(1000); };
    download().bytes = 4000;
    download().speed = 2048;
    tick();  // before the size is known
    EXPECT_EQ(window.进度条EX1.position(), 0);
    EXPECT_EQ(window.标签进度.text(), "0%  ");
    EXPECT_EQ(window.标签下载速度.text(), "下载速度：2 KB/S");
    EXPECT_EQ(window.标签剩余时间.text(), "剩余时间：");

    // Consistent with dividing by 1024000: 2048000 shows as 2MB and 1536000 as 1.5MB.
    raise(3, 2048000);
    EXPECT_EQ(window.标签文件大小.text(), "文件大小：2MB");
    raise(3, 1536000);
    EXPECT_EQ(window.标签文件大小.text(), "文件大小：1.5MB");
    download().bytes = 768000;
    download().speed = 1536;
    tick();
    // 768000 of 1536000 bytes is 50%. 1536 bytes per second shows as 1.5 KB/S. Time left is
    // (1536000 − 768000) / 1536 = 500 seconds.
    EXPECT_EQ(window.进度条EX1.position(), 50);
    EXPECT_EQ(window.标签进度.text(), "50%  ");
    EXPECT_EQ(window.标签下载速度.text(), "下载速度：1.5 KB/S");
    EXPECT_EQ(window.标签剩余时间.text(), "剩余时间：500秒");
    download().speed = 0;
    tick();
    EXPECT_EQ(window.标签剩余时间.text(), "剩余时间：500秒") << "no rate: the last time stays";
    EXPECT_EQ(window.标签下载速度.text(), "下载速度：0 KB/S");
}

TEST_F(PlayerUpdate, TheFallbackPageAndTheSecondAttempt) {
    writeAll(player(), programWithVersion("3.0"));
    // The update page gives nothing; the fallback's UTF-8 is read as it is.
    CannedHttpServer fallback(
        httpAnswer(200, "<p>更新说明【新版：更稳定】最新版本【3.0】下载地址2【http://h/p.zip】</p>"));
    settings::set("update.fallback_page_url", fallback.url("/uptxt_utf8.html"));
    launcher.start();
    runSpawned();
    // The update page is still the dead URL, so the notes come from the fallback's UTF-8 page as
    // written.
    EXPECT_EQ(window.编辑框更新说明.text(), "新版：更稳定");
    EXPECT_EQ(startsSoFar().size(), 1u);

    // Both fail in the first attempt; the update page answers in the second, as GBK.
    CannedHttpServer page({httpAnswer(404, ""), httpAnswer(200, updatePageBytes("3.0", "http://h/p.zip", "第二次"))});
    CannedHttpServer empty(httpAnswer(200, ""));
    settings::set("update.page_url", page.url("/uptxt.html"));
    settings::set("update.fallback_page_url", empty.url("/uptxt_utf8.html"));
    runOffUi([&] { launcher.update().checkForUpdate(); });
    EXPECT_EQ(window.编辑框更新说明.text(), "第二次");
    // In the first round the page fails and the fallback is empty. In the second the page answers,
    // so the fallback is not asked again.
    EXPECT_EQ(page.requests().size(), 2u);
    EXPECT_EQ(empty.requests().size(), 1u);
    EXPECT_EQ(startsSoFar().size(), 2u);
    EXPECT_TRUE(exitsSoFar().empty());
}

TEST_F(PlayerUpdate, NoPageAtAllEndsTheLauncher) {
    // Both fail in every attempt. Each is asked twice; then the network-fault box and an orderly
    // exit follow, and no player starts.
    CannedHttpServer page(httpAnswer(500, "down")), fallback(httpAnswer(404, ""));
    settings::set("update.page_url", page.url("/uptxt.html"));
    settings::set("update.fallback_page_url", fallback.url("/uptxt_utf8.html"));
    launcher.start();
    runSpawned();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"请检查您的网络是否故障！|网络故障"});
    EXPECT_EQ(exitsSoFar(), (std::vector<std::pair<hooks::ExitKind, int>>{{hooks::ExitKind::Orderly, 0}}));
    EXPECT_EQ(page.requests().size(), 2u);
    EXPECT_EQ(fallback.requests().size(), 2u);
    EXPECT_TRUE(startsSoFar().empty());
}

}  // namespace
}  // namespace vd::test
