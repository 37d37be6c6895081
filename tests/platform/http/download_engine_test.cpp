/*
 * Runs the real download engine against the test server through whole transfers, stops and
 * resumes, and checks the ordered events, the bytes in the file and the Range and If-Range headers
 * that each request carried. Most tests follow one path: serve a body, take a new downloader,
 * start or resume it with the fixture's params, wait for a closing event, then compare recorded()
 * and the file. Tests that run several transfers call forget() first, so recorded() holds only
 * that transfer's events. A hold point makes the server stop its answer at a byte offset, so a
 * test can stop a transfer at an exact size before release() lets the answer finish.
 */
#include "platform/http/resume_state.h"
#include "tests/platform/http/engine_fixture.h"
#include "tests/platform/http/foreign_target.h"
#include "tests/support/canned_http_server.h"

#include <filesystem>

namespace vd::test {
namespace {

using http::download_event::kFailed;
using http::download_event::kFinished;
using http::download_event::kRunningAgain;
using http::download_event::kTotalSize;
using DownloadEngine = EngineFixture;

// Large enough that a transfer takes several reads, and that each hold point below falls well
// inside the body.
constexpr std::size_t kSize = 300000;

TEST_F(DownloadEngine, AFullTransferSaysItsSizeThenFinishesWithTheFileClosed) {
    std::string body = patternBytes(kSize);
    server.serve("/a.mp3", {.body = body});
    http::Downloader d = engine.newDownloader();
    // Downloader ids are non-zero, and each newDownloader call gives a new id.
    ASSERT_NE(d.id, 0);
    EXPECT_NE(engine.newDownloader().id, d.id);
    std::string file = dir.file("a.mp3.tmp");

    EXPECT_TRUE(engine.startDownload(d, params("/a.mp3", file)));
    ASSERT_TRUE(waitFor(kFinished));
    // A plain transfer gives exactly two events, the total size and then finished, each with
    // number1 zero and the downloader's id.
    EXPECT_EQ(recorded(), (std::vector<EngineEvent>{{kTotalSize, kSize, 0, d.id}, {kFinished, kSize, 0, d.id}}));
    EXPECT_EQ(readAll(file), body);
    EXPECT_EQ(engine.bytesDone(d), 0) << "a finished transfer does not run";
    std::string state;
    // stopDownload returns false for a downloader that never started, but true for a finished one,
    // whose resume state holds the URL, the validator and the full size.
    EXPECT_FALSE(engine.stopDownload(engine.newDownloader(), state, http::StopMode::KeepForResume)) << "never started";
    EXPECT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume)) << "finished: its state is still there";
    EXPECT_EQ(http::decodeResumeState(state), (http::ResumeState{server.url("/a.mp3"), "\"v1\"", kSize}));
}

TEST_F(DownloadEngine, PauseAndResumeGiveTheSameBytesAndAskOnlyForTheRest) {
    std::string body = patternBytes(kSize, 2);
    // The server stops sending at byte 100000 and holds there until release(), so the file stops
    // at exactly that size.
    server.serve("/a.mp3", {.body = body, .holdAt = 100000});
    http::Downloader d = engine.newDownloader();
    std::string file = dir.file("a.mp3.tmp");
    ASSERT_TRUE(engine.startDownload(d, params("/a.mp3", file)));
    ASSERT_TRUE(server.waitForHold());
    ASSERT_TRUE(waitForBytes(d, 100000));

    std::string state;
    ASSERT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume));
    // Checked right after stopDownload returns: the transfer has been joined and its file closed
    // by then, so the size cannot grow.
    EXPECT_EQ(std::filesystem::file_size(file), 100000u) << "stopped, joined and closed on return";
    EXPECT_EQ(engine.bytesDone(d), 0);
    server.release();
    // Clears the first run's events so the vector below holds only the resume's.
    forget();

    ASSERT_TRUE(engine.resumeDownload(d, params("/a.mp3", file), state));
    ASSERT_TRUE(waitFor(kFinished));
    // A resume opens with RunningAgain, then reports the full total size, not the remaining bytes.
    EXPECT_EQ(recorded(), (std::vector<EngineEvent>{
                              {kRunningAgain, 0, 0, d.id}, {kTotalSize, kSize, 0, d.id}, {kFinished, kSize, 0, d.id}}));
    EXPECT_EQ(readAll(file), body);
    std::string last = server.requests().back();
    // The resume asks only from byte 100000 and sends the stored validator in If-Range.
    EXPECT_NE(last.find("Range: bytes=100000-"), std::string::npos) << last;
    EXPECT_NE(last.find("If-Range: \"v1\""), std::string::npos) << last;
}

TEST_F(DownloadEngine, AResumeThatCannotOpenItsFileKeepsTheStateForALaterTry) {
    std::string body = patternBytes(kSize, 12);
    server.serve("/a.mp3", {.body = body, .holdAt = 60000});
    std::filesystem::create_directories(dir.file("songs"));
    std::string file = dir.file("songs/a.mp3.tmp");
    http::Downloader d = engine.newDownloader();
    ASSERT_TRUE(engine.startDownload(d, params("/a.mp3", file)));
    ASSERT_TRUE(server.waitForHold());
    ASSERT_TRUE(waitForBytes(d, 60000));
    std::string state;
    ASSERT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume));
    server.release();

    // With the folder gone, the resume cannot open its file and fails; the stopDownload after it
    // still returns the same state, so a later resume goes on from 60000.
    std::filesystem::rename(dir.file("songs"), dir.file("away"));  // the folder is gone for a while
    EXPECT_FALSE(engine.resumeDownload(d, params("/a.mp3", file), state));
    std::filesystem::rename(dir.file("away"), dir.file("songs"));
    std::string again;
    ASSERT_TRUE(engine.stopDownload(d, again, http::StopMode::KeepForResume));
    EXPECT_EQ(again, state);
    ASSERT_TRUE(engine.resumeDownload(d, params("/a.mp3", file), again));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(readAll(file), body);
    EXPECT_NE(server.requests().back().find("Range: bytes=60000-"), std::string::npos);
}

// A transfer file that is a link, a second name, a FIFO or a folder is refused
// before a byte of what stands behind it changes, on a start and on a resume
// alike, and the failure says why. Once the name is free the transfer goes on.
TEST_F(DownloadEngine, ATransferFileThatIsNotItsOwnIsRefusedUntouched) {
    std::string body = patternBytes(kSize, 13);
    server.serve("/a.mp3", {.body = body});
    const std::string file = dir.file("a.mp3.tmp");
    for (const ForeignCase& c : kForeignCases) {
        SCOPED_TRACE(c.what);
        ForeignTarget foreign(c.kind, file, dir.file("outside"));
        // A resume state that names a longer file: the resume would cut what it finds.
        std::string state = http::encodeResumeState({server.url("/a.mp3"), "\"v1\"", kSize});
        for (bool resume : {false, true}) {
            forget();
            http::Downloader d = engine.newDownloader();
            bool started = resume ? engine.resumeDownload(d, params("/a.mp3", file), state)
                                  : engine.startDownload(d, params("/a.mp3", file));
            EXPECT_FALSE(started) << (resume ? "resume" : "start");
            ASSERT_TRUE(waitFor(kFailed));
            std::vector<EngineEvent> got = recorded();
            ASSERT_EQ(got.size(), 1u);
            // number2 carries the failure's errno; causeOfErrno maps it, with NotWritten as the
            // fallback, to the cause each case expects.
            EXPECT_EQ(causeOfErrno(static_cast<int>(got[0].number2), FileCause::NotWritten), c.cause) << got[0].number2;
            EXPECT_TRUE(foreign.untouched()) << (resume ? "resume" : "start");
        }
        // Once the foreign object is gone, a plain start finishes; the file is removed so the next
        // case finds the name free.
        foreign.remove();
        std::filesystem::remove(dir.file("outside"));
        forget();
        http::Downloader d = engine.newDownloader();
        ASSERT_TRUE(engine.startDownload(d, params("/a.mp3", file)));
        ASSERT_TRUE(waitFor(kFinished));
        EXPECT_EQ(readAll(file), body);
        std::filesystem::remove(file);
    }
}

TEST_F(DownloadEngine, AChangedSourceStartsAgainFromTheFirstByte) {
    server.serve("/a.mp3", {.body = patternBytes(kSize, 3), .holdAt = 50000});
    http::Downloader d = engine.newDownloader();
    std::string file = dir.file("a.mp3.tmp");
    ASSERT_TRUE(engine.startDownload(d, params("/a.mp3", file)));
    ASSERT_TRUE(server.waitForHold());
    ASSERT_TRUE(waitForBytes(d, 50000));
    std::string state;
    ASSERT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume));
    server.release();

    // A body 1000 bytes shorter with another pattern; after the resume the file holds only this
    // body, and the TotalSize event (index 1, after RunningAgain) gives its size.
    std::string changed = patternBytes(kSize - 1000, 4);
    server.serve("/a.mp3", {.body = changed});
    forget();
    ASSERT_TRUE(engine.resumeDownload(d, params("/a.mp3", file), state));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(readAll(file), changed);
    EXPECT_EQ(recorded().at(1), (EngineEvent{kTotalSize, static_cast<std::int64_t>(changed.size()), 0, d.id}));
}

TEST_F(DownloadEngine, WithoutAValidatorOrWithAnEmptyStateAResumeStartsAgain) {
    std::string body = patternBytes(kSize, 5);
    // Without an ETag nothing is stored to send in If-Range, so the resume asks for the whole body
    // and overwrites the first 40000 bytes.
    server.serve("/plain", {.body = body, .etag = false, .holdAt = 40000});
    http::Downloader d = engine.newDownloader();
    std::string file = dir.file("plain.tmp");
    ASSERT_TRUE(engine.startDownload(d, params("/plain", file)));
    ASSERT_TRUE(server.waitForHold());
    ASSERT_TRUE(waitForBytes(d, 40000));
    std::string state;
    ASSERT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume));
    server.release();
    ASSERT_TRUE(engine.resumeDownload(d, params("/plain", file), state));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(readAll(file), body);
    EXPECT_EQ(server.requests().back().find("Range:"), std::string::npos) << "nothing proves the rest belongs";

    // A reloaded task whose resume file was lost: a new downloader, stale bytes on disk.
    server.serve("/plain", {.body = body, .etag = false});
    // A fresh downloader with an empty state and stale bytes on disk starts from byte zero and
    // replaces those bytes.
    writeAll(file, "stale bytes");
    http::Downloader fresh = engine.newDownloader();
    forget();
    ASSERT_TRUE(engine.resumeDownload(fresh, params("/plain", file), ""));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(readAll(file), body);
}

TEST_F(DownloadEngine, AStartIntoALongerFileLeavesOnlyTheNewBytesAndANewFileIsWrittenWhole) {
    std::string body = patternBytes(1000, 3);
    server.serve("/short", {.body = body});
    std::string longer = dir.file("longer.tmp"), fresh = dir.file("fresh.tmp");
    // The 5000-byte file is cut down to the 1000 new bytes; the fresh file is written whole.
    writeAll(longer, patternBytes(5000, 4));
    for (const std::string& file : {longer, fresh}) {
        forget();
        ASSERT_TRUE(engine.startDownload(engine.newDownloader(), params("/short", file)));
        ASSERT_TRUE(waitFor(kFinished));
        EXPECT_EQ(readAll(file), body) << file;
    }
}

// A fresh downloader takes the state, so the resume starts from the file on disk rather than from
// any earlier run.
TEST_F(DownloadEngine, AResumeStateGoesOnInAnotherDownloaderFromTheFilesRealSize) {
    std::string body = patternBytes(kSize, 6);
    server.serve("/a.mp3", {.body = body});
    std::string file = dir.file("a.mp3.tmp");
    std::string state = http::encodeResumeState({server.url("/a.mp3"), "\"v1\"", kSize});
    struct Case {
        std::size_t onDisk;
        const char* range;  // what is asked for
    };
    // The count in the state means nothing; the file on disk decides. A complete
    // file (a process ended before its rename) asks for its last byte.
    for (Case c : {Case{123457, "bytes=123457-"}, Case{kSize, "bytes=299999-"}, Case{kSize + 7, "bytes=299999-"}}) {
        // Writes the first onDisk bytes of the body, padded with x past kSize: 123457 asks from
        // 123457, while 300000 and 300007 both ask from 299999, the last byte.
        writeAll(file, body.substr(0, c.onDisk) + std::string(c.onDisk > kSize ? c.onDisk - kSize : 0, 'x'));
        http::Downloader d = engine.newDownloader();
        forget();
        ASSERT_TRUE(engine.resumeDownload(d, params("/a.mp3", file), state));
        ASSERT_TRUE(waitFor(kFinished)) << c.onDisk;
        EXPECT_EQ(readAll(file), body) << c.onDisk;
        EXPECT_NE(server.requests().back().find(std::string("Range: ") + c.range), std::string::npos) << c.onDisk;
    }
}

TEST_F(DownloadEngine, AChunkedAnswerSaysItsSizeAtTheEnd) {
    std::string body = patternBytes(kSize, 7);
    // A chunked answer announces no length, yet the events still give kSize once, before finished.
    server.serve("/chunked", {.body = body, .chunked = true});
    http::Downloader d = engine.newDownloader();
    std::string file = dir.file("chunked.tmp");
    ASSERT_TRUE(engine.startDownload(d, params("/chunked", file)));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(recorded(), (std::vector<EngineEvent>{{kTotalSize, kSize, 0, d.id}, {kFinished, kSize, 0, d.id}}));
    EXPECT_EQ(readAll(file), body);
}

TEST_F(DownloadEngine, FailuresNeverSayFinishedAndCanBeResumed) {
    server.serve("/gone", {.body = "no", .status = 404});
    server.serve("/broken", {.body = "oops", .status = 500});
    server.serve("/to-file", {.status = 302, .location = "file:///etc/passwd"});
    server.serve("/to-gopher", {.status = 302, .location = "gopher://127.0.0.1/x"});
    struct Case {
        const char* path;
        long status;
    };
    // Each path ends in one failed event; for 404 and 500 number1 carries the status, while the
    // 302 cases are only required to fail.
    for (Case c : {Case{"/gone", 404}, Case{"/broken", 500}, Case{"/to-file", 302}, Case{"/to-gopher", 302}}) {
        forget();
        http::Downloader d = engine.newDownloader();
        std::string file = dir.file("f.tmp");
        ASSERT_TRUE(engine.startDownload(d, params(c.path, file)));
        ASSERT_TRUE(waitFor(kFailed)) << c.path;
        std::vector<EngineEvent> got = recorded();
        ASSERT_EQ(got.size(), 1u) << c.path;
        EXPECT_EQ(got[0].code, kFailed) << c.path;
        if (c.status >= 400) {
            EXPECT_EQ(got[0].number1, c.status) << c.path;
        }
        std::string state;
        // A failed transfer keeps its state, so stopDownload returns true and a resume stays
        // possible.
        EXPECT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume))
            << "a failed transfer may be tried again";
    }

    // Schemes other than http, https and ftp are not even tried.
    forget();
    // A file: URL is refused at start, a failed event still arrives, and the target is never
    // created.
    http::Downloader d = engine.newDownloader();
    http::DownloadParams p = params("/x", dir.file("x"));
    p.url = "file:///etc/passwd";
    EXPECT_FALSE(engine.startDownload(d, p));
    ASSERT_TRUE(waitFor(kFailed));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
}

// A package download: http and https on every hop, and never more bytes than announced or than its bound.
TEST_F(DownloadEngine, AWebOnlyBoundedTransferStaysOnTheWebAndWithinItsBound) {
    CannedHttpServer ftp(httpAnswer(200, "fetched"));
    const std::string ftpUrl = "ftp://127.0.0.1:" + ftp.url("/pkg.zip").substr(std::string("http://127.0.0.1:").size());
    server.serve("/to-ftp", {.status = 302, .location = ftpUrl});
    server.serve("/big", {.body = patternBytes(5000)});
    server.serve("/big-chunked", {.body = patternBytes(300000), .chunked = true});
    server.serve("/fits", {.body = patternBytes(1000)});
    struct Case {
        const char* path;
        bool finishes;
    };
    // With a bound of 1000, the ftp redirect, the 5000-byte body and the unannounced 300000-byte
    // chunked body all fail, only the 1000-byte body finishes, and no file grows past 1000 bytes.
    for (Case c : {Case{"/to-ftp", false}, Case{"/big", false}, Case{"/big-chunked", false}, Case{"/fits", true}}) {
        forget();
        http::Downloader d = engine.newDownloader();
        const std::string file = dir.file("pkg.zip");
        http::DownloadParams p = params(c.path, file);
        p.webOnly = true;
        p.maxBytes = 1000;
        ASSERT_TRUE(engine.startDownload(d, p));
        ASSERT_TRUE(waitFor(c.finishes ? kFinished : kFailed)) << c.path;
        EXPECT_EQ(recorded().back().code, c.finishes ? kFinished : kFailed) << c.path;
        EXPECT_LE(std::filesystem::file_size(file), 1000u) << c.path;
    }
    EXPECT_TRUE(ftp.requests().empty()) << "the redirect to ftp is never followed";

    forget();
    http::Downloader d = engine.newDownloader();
    http::DownloadParams p = params("/x", dir.file("x"));
    // A direct ftp URL with webOnly set is refused at start.
    p.url = ftpUrl;
    p.webOnly = true;
    EXPECT_FALSE(engine.startDownload(d, p));
    ASSERT_TRUE(waitFor(kFailed));
}

TEST_F(DownloadEngine, RedirectsAreFollowed) {
    std::string body = patternBytes(1000, 8);
    server.serve("/real", {.body = body});
    server.serve("/moved", {.status = 302, .location = server.url("/real")});
    http::Downloader d = engine.newDownloader();
    ASSERT_TRUE(engine.startDownload(d, params("/moved", dir.file("m.tmp"))));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(readAll(dir.file("m.tmp")), body);
}

// The target is a folder, so the file name comes from the last path segment, with its percent
// escapes undone and the query dropped.
TEST_F(DownloadEngine, AFolderTargetTakesThePlainNameAtTheEndOfTheUrl) {
    server.serve("/pkg/%E5%B2%9A%20x.zip", {.body = "zip"});
    server.serve("/pkg/..%2F..%2Fevil", {.body = "no"});
    server.serve("/pkg/%2e%2e", {.body = "no"});
    server.serve("/pkg/", {.body = "no"});
    std::string folder = dir.path() + "/";
    http::Downloader d = engine.newDownloader();
    ASSERT_TRUE(engine.startDownload(d, params("/pkg/%E5%B2%9A%20x.zip?v=2", folder)));
    ASSERT_TRUE(waitFor(kFinished));
    EXPECT_EQ(readAll(dir.file("岚 x.zip")), "zip");

    // Names that undo to a path, to .. or to nothing are refused at start, so the folder still
    // holds only the one file.
    for (const char* path : {"/pkg/..%2F..%2Fevil", "/pkg/%2e%2e", "/pkg/"}) {
        forget();
        EXPECT_FALSE(engine.startDownload(engine.newDownloader(), params(path, folder))) << path;
        ASSERT_TRUE(waitFor(kFailed)) << path;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(DownloadEngine, NoEventArrivesAfterDestroy) {
    server.serve("/a.mp3", {.body = patternBytes(kSize, 9), .holdAt = 20000});
    http::Downloader d = engine.newDownloader();
    std::string file = dir.file("a.mp3.tmp");
    ASSERT_TRUE(engine.startDownload(d, params("/a.mp3", file)));
    ASSERT_TRUE(waitFor(kTotalSize));
    // Destroyed after the total size arrives, while the server still holds the rest of the body.
    engine.destroyDownloader(d);
    std::size_t before = recorded().size();
    server.release();
    ASSERT_TRUE(server.waitForAnswers(1));
    // Two calls on the engine's thread have a whole pass of its loop between them.
    std::string state;
    // Each stop runs on the engine's thread, so by the second one a whole loop pass has gone by
    // since the held answer was released, and any late event would already have been recorded.
    EXPECT_FALSE(engine.stopDownload(d, state, http::StopMode::KeepForResume)) << "forgotten";
    EXPECT_FALSE(engine.stopDownload(d, state, http::StopMode::KeepForResume));
    EXPECT_EQ(recorded().size(), before);
    EXPECT_EQ(engine.bytesDone(d), 0);
    EXPECT_TRUE(std::filesystem::exists(file)) << "the partial file stays";
}

TEST_F(DownloadEngine, ARunningTransferReportsItsBytesAndSpeed) {
    // At 100000 bytes a second, a third of the body arrives after about a second, so the speed
    // read must be above zero and well below 300000.
    server.serve("/slow", {.body = patternBytes(kSize, 10), .bytesPerSecond = 100000});
    http::Downloader d = engine.newDownloader();
    ASSERT_TRUE(engine.startDownload(d, params("/slow", dir.file("slow.tmp"))));
    // A third of the body: about a second's worth.
    ASSERT_TRUE(waitUntil([&] { return engine.bytesDone(d) >= static_cast<std::int64_t>(kSize / 3); }));
    std::int64_t speed = engine.downloadSpeed(d);
    EXPECT_GT(speed, 0);
    EXPECT_LT(speed, 300000) << "the server sends 100 KB a second";
    // Starting a downloader that is already running returns false.
    EXPECT_FALSE(engine.startDownload(d, params("/slow", dir.file("slow.tmp")))) << "already running";
}

TEST(ResumeState, EncodesAndRefusesForeignBytes) {
    http::ResumeState state{"http://h/a.mp3&1,2", "\"v3\"", 123};
    EXPECT_EQ(http::decodeResumeState(http::encodeResumeState(state)), state);
    // An empty string, bytes that are no encoding and a valid encoding with trailing bytes all
    // fail to decode.
    for (std::string bytes : {std::string(), std::string("garbage"), http::encodeResumeState(state) + "more"})
        EXPECT_FALSE(http::decodeResumeState(bytes)) << bytes;
}

}  // namespace
}  // namespace vd::test
