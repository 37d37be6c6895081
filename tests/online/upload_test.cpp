/*
 * Covers the music upload path. It tests the pure helpers that derive row titles, server names and
 * size text, the info page's pick and confirm buttons that fill the upload queue and its rows, and
 * FileSender, which sends a file in chunks framed as 文件传输 messages with 开始, 数据 and 完成 phases. The
 * fixture starts a dummy audio engine, sets the current user and selects an album before each
 * test. Uploads run on spawned jobs that the fixture runs by hand, and the fake link's queued hook
 * reports the send backlog, so tests can script throttling.
 */
#include "common/settings.h"
#include "online/upload/file_sender.h"
#include "online/upload/music_upload.h"
#include "online/upload/upload_names.h"
#include "online/upload/upload_queue.h"
#include "player/playlist/local_playlists.h"
#include "tests/online/online_fixture.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/temp_dir.h"

#include <deque>
#include <filesystem>

namespace vd::test {
namespace {

using online::FileSender;
using online::UploadFile;

TEST(UploadNames, TheServerGetsTheNameBeforeTheFirstDotAndATimeStamp) {
    struct Case {
        const char* path;
        const char* row;
        const char* extension;
        const char* base;
    };
    // The row title drops only the last extension, while the server's extension starts at the
    // first dot and the base name ends there: a.b.a.b gives row a.b.a, extension .b.a.b and base
    // a. A leading dot leaves an empty base.
    const Case cases[] = {
        {"/m/mix.final.mp3", "mix.final", ".final.mp3", "mix"},
        {"/m/mix.mp3", "mix", ".mp3", "mix"},
        {"/m/mp3.mp3", "mp3", ".mp3", "mp3"},
        {"/m/a.b.a.b", "a.b.a", ".b.a.b", "a"},
        {"/m.d/noext", "noext", "", "noext"},
        {"/m/.hidden.wav", ".hidden", ".hidden.wav", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localFileTitle(c.path), c.row) << c.path;
        EXPECT_EQ(online::uploadExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(online::uploadBaseName(c.path), c.base) << c.path;
    }
    // The date parts are joined without zero padding, and the extension is appended as given.
    EXPECT_EQ(online::timeStampName(DateTime{2014, 12, 5, 9, 3, 7}, ".mp3"), "2014125937.mp3");
    // Sizes print in whole MiB, rounded: 1572864 bytes is 1.5 MiB and prints 2M, while 419430 is
    // about 0.4 MiB and prints 0M.
    EXPECT_EQ(online::sizeText(1572864), "2M");
    EXPECT_EQ(online::sizeText(419430), "0M");
}

struct Upload : OnlineFixture {
    Upload() {
        settings::set("audio.driver", "dummy");
        player->audio().init();
        player->state().currentUser.update([](UserRecord& u) {
            u.account = "dj阿明";
            u.password = "secret12";
        });
        info().组合框专辑.addItem("甲专辑", 12);
        info().组合框专辑.setSelection(0);
    }
    ~Upload() override {
        player->audio().free();
        settings::resetToDefaults();
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeAll(path, bytes);
        return path;
    }
    // A WAV file of exactly `size` bytes (8 kHz mono).
    std::string wav(const std::string& name, std::size_t size) {
        // A WAV header takes 44 bytes and each 16-bit mono sample takes 2, so size 1044 gives 500
        // samples, or 0.0625 s at 8 kHz. The check below catches any size that sineWav cannot hit
        // exactly.
        std::string bytes = sineWav(440, static_cast<double>((size - 44) / 2) / 8000, 8000, 1);
        EXPECT_EQ(bytes.size(), size);
        return file(name, bytes);
    }
    void pick(std::vector<std::string> paths) {
        desktop.answerPaths(std::move(paths));
        info().按钮打开上传地址.click();
    }
    // Runs only the jobs this click spawned, so earlier jobs are not run twice.
    void upload() {
        std::size_t from = spawned.size();
        info().超级按钮确认上传.click();
        runSpawned(from);
    }
    // Queued bytes as the test scripts them, 0 once the script is done.
    void script(std::deque<int> values) {
        // Each call pops the next scripted value; the deque is moved into the mutable lambda, so
        // it keeps its own state across calls.
        link.queued = [this, values = std::move(values)]() mutable {
            if (values.empty()) return 0;
            int v = values.front();
            values.pop_front();
            return v;
        };
    }
    UploadFile uploadFile(const std::string& path) {
        return UploadFile{path, "mix", "1.mp3", "00:01", "音乐", "12", "dj阿明", "secret12"};
    }
    std::vector<std::size_t> chunkSizes() {
        // Ten-field frames are the file transfer messages, and field 8 holds the chunk's bytes.
        std::vector<std::size_t> sizes;
        for (const auto& fields : link.rawFields())
            if (fields.size() == 10) sizes.push_back(fields[8].size());
        return sizes;
    }
    std::vector<std::string> phases() {
        std::vector<std::string> words;
        for (const FakeLink::Frame& f : link.frames())
            if (f.elements[0] == "文件传输") words.push_back(f.elements[1]);
        return words;
    }
    ui::ListView& rows() { return info().超级列表框上传; }
};

TEST_F(Upload, AFileGoesOutInChunksWhileItsRowCountsUp) {
    pick({wav("mix.wav", 100000)});
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().cellText(1, 1), "mix");
    // 100000 bytes is about 0.1 MiB, which rounds to 0M.
    EXPECT_EQ(rows().cellText(1, 2), "0M");
    std::vector<std::string> shown;
    link.queued = [&] {
        shown.push_back(rows().cellText(1, 3));
        return 0;
    };
    upload();

    EXPECT_EQ(phases(), (std::vector<std::string>{"开始", "数据", "数据", "数据", "完成"}));
    // The start and finish frames carry no data; 100000 bytes split into 40960-byte chunks leave
    // 100000 − 81920 = 18080 bytes for the last one.
    EXPECT_EQ(chunkSizes(), (std::vector<std::size_t>{0, 40960, 40960, 18080, 0}));
    // The row is read as each data chunk is about to go, so it shows the share already sent,
    // truncated: 40960 of 100000 is 40.96 and shows 40%, and 81920 shows 81%.
    EXPECT_EQ(shown, (std::vector<std::string>{"0%", "40%", "81%"}));
    EXPECT_EQ(rows().cellText(1, 3), "完成");

    auto frames = link.frames();
    auto raw = link.rawFields();
    const std::string name = "202612121200.wav";
    // The start and finish frames carry the file size in field 7 as raw bytes; that field is
    // cleared before whole frames are compared.
    for (int i : {0, 4}) {
        EXPECT_EQ(raw[i][7], std::string("\xA0\x86\x01\x00", 4)) << "100,000, little-endian";
        frames[i].elements[7].clear();
    }
    // 00:06 is the WAV's length: (100000 − 44) / 2 samples at 8 kHz last about 6.25 s.
    EXPECT_EQ(frames[0], fieldsFrame({"文件传输", "开始", "dj阿明", "secret12", "00:06", "mix", name, "", "", ""}));
    EXPECT_EQ(raw[2][8], readAll(dir.file("mix.wav")).substr(40960, 40960));
    EXPECT_EQ(frames[4], fieldsFrame({"文件传输", "完成", "dj阿明", "音乐", "00:06", "mix", name, "", "", "12"}));
    // After the finish, the album list is requested again for the same account.
    EXPECT_EQ(frames[5], fieldsFrame({"用户专辑", "dj阿明"}));
    EXPECT_EQ(lastBox(), "您上传了 1 首音乐，新专辑添加音乐即可显示。");
    EXPECT_EQ(info().高级选择夹1.current(), 5) << "the page \"管理音乐\"";

    link.clear();
    std::size_t boxes = desktop.boxes().size();
    // A second upload of the same queue sends nothing and shows no new box.
    upload();
    EXPECT_TRUE(link.frames().empty()) << "a file is sent once per queue";
    EXPECT_EQ(desktop.boxes().size(), boxes);
}

TEST_F(Upload, NothingGoesOutWithoutAnAlbumOrForAFileTheEngineCannotOpen) {
    pick({file("bad.mp3", "no sound in here")});
    // With no album selected, the upload stops with a box before any file is opened.
    info().组合框专辑.setSelection(-1);
    upload();
    EXPECT_EQ(lastBox(), "请选择所属专辑");
    EXPECT_TRUE(link.frames().empty());

    info().组合框专辑.setSelection(0);
    info().高级选择夹1.setCurrent(4);
    std::size_t boxes = desktop.boxes().size();
    upload();
    // With an album selected, the file the engine cannot open marks its row 非法; since nothing was
    // uploaded, the page stays on tab 4.
    EXPECT_EQ(rows().cellText(1, 3), "非法");
    EXPECT_TRUE(link.frames().empty());
    EXPECT_EQ(desktop.boxes().size(), boxes) << "nothing uploaded: no message";
    EXPECT_EQ(info().高级选择夹1.current(), 4);
}

TEST_F(Upload, AFileNameIsPickedOnceAndTwoFilesNeverShareAServerName) {
    online.uploadQueue().addTrackRow("轨一");
    std::string first = wav("a/mix.wav", 1044);
    // The repeated path, the mp3 whose title mix is already listed, and the file titled like the
    // track row 轨一 are all refused. That leaves rows for 轨一, mix and other, and the queue holds
    // two files, with other keeping its place 5 among the picks and its row 3.
    pick({first, wav("b/mix.mp3", 1044), first, wav("b/轨一.wav", 1044), wav("b/other.wav", 1044)});
    ASSERT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(rows().cellText(3, 1), "other");
    auto items = online.uploadQueue().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].pickPosition, 5);
    EXPECT_EQ(items[1].rowNumber, 3);

    upload();
    std::vector<std::string> names;
    for (const FakeLink::Frame& f : link.frames())
        if (f.elements[0] == "文件传输" && f.elements[1] == "开始") names.push_back(f.elements[6]);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]) << "both started within one second";
    EXPECT_EQ(lastBox(), "您上传了 2 首音乐，新专辑添加音乐即可显示。");
}

TEST_F(Upload, PickedFilesGoWithTheirRowsWhenAnAccountLeaves) {
    std::string mine = wav("a/mix.wav", 1044);
    pick({mine});
    // Emptying the rows, as a logout does, lets the same path be picked again, yet the queue still
    // holds it only once.
    rows().clearRows();  // the logout empties the list
    pick({mine});        // picked again: queued once
    ASSERT_EQ(online.uploadQueue().items().size(), 1u);
    upload();
    EXPECT_EQ(phases(), (std::vector<std::string>{"开始", "数据", "完成"})) << "sent once, not twice";

    link.clear();
    pick({wav("b/other.wav", 1044)});
    // A successful login reply for another account empties the rows. The confirm click comes
    // before anything else reads the queue, so the upload itself must drop the previous account's
    // file.
    link.replyText("登录|成功|43|别人|0|0|x|y|");  // the next account logs in: its rows only
    EXPECT_EQ(rows().rowCount(), 0);
    info().组合框专辑.addItem("乙专辑", 13);
    info().组合框专辑.setSelection(0);
    link.clear();
    upload();  // before anything else has looked at the queue
    EXPECT_TRUE(phases().empty()) << "the last account's file never reaches this one's album";
    EXPECT_TRUE(online.uploadQueue().items().empty());
}

TEST_F(Upload, OnlyOneUploadRuns) {
    pick({wav("mix.wav", 1044)});
    std::size_t from = spawned.size();
    // The second click comes while the first upload's job has not yet run, and it spawns nothing.
    info().超级按钮确认上传.click();
    info().超级按钮确认上传.click();
    EXPECT_EQ(spawned.size(), from + 1);
    runSpawned(from);
    EXPECT_FALSE(online.upload().uploading());
    info().超级按钮确认上传.click();
    EXPECT_EQ(spawned.size(), from + 2) << "a new upload once the first is over";
}

TEST_F(Upload, ABacklogSlowsTheFileToAByteAtATimeWithGrowingPauses) {
    FileSender sender(online.session());
    std::string path = file("five.mp3", "abcde");
    // Four reports of a 50000-byte backlog, then 0 for every later call.
    script({50000, 50000, 50000, 50000});
    std::vector<std::string> progress;
    std::uint64_t before = clock.elapsedMs();
    EXPECT_EQ(sender.uploadFile(uploadFile(path), [&](const std::string& p) { progress.push_back(p); }), 1);
    // While a backlog is reported, the data goes a byte at a time; once the script reports 0, the
    // last three bytes go together.
    EXPECT_EQ(chunkSizes(), (std::vector<std::size_t>{0, 1, 1, 3, 0}));
    // Progress counts the bytes already sent: 0, 1 and 2 of 5.
    EXPECT_EQ(progress, (std::vector<std::string>{"0%", "20%", "40%"}));
    EXPECT_EQ(clock.elapsedMs() - before, 1u + 20 + 1 + 30) << "a lead of 1 ms and pauses of 20, then 30 ms";
    EXPECT_FALSE(link.disconnected);

    link.clear();
    // A report of 819201 after one report of 50000 ends the upload after its first data frame and
    // drops the session.
    script({50000, 819201});
    EXPECT_EQ(sender.uploadFile(uploadFile(path), [](const std::string&) {}), 0);
    EXPECT_EQ(phases(), (std::vector<std::string>{"开始", "数据"}));
    EXPECT_TRUE(link.disconnected) << "the session is given up";
}

TEST_F(Upload, FilesThatCannotBeSentWholeFail) {
    FileSender sender(online.session());
    auto none = [](const std::string&) {};
    // The empty, 4 GiB, missing and FIFO files all fail before any frame is sent, and the FIFO
    // fails without being waited on.
    EXPECT_EQ(sender.uploadFile(uploadFile(file("empty.mp3", "")), none), 0);
    std::string huge = file("huge.mp3", "");
    std::filesystem::resize_file(huge, 1ull << 32);  // sparse: 4 GiB that take no room
    EXPECT_EQ(sender.uploadFile(uploadFile(huge), none), 0);
    EXPECT_EQ(sender.uploadFile(uploadFile(dir.file("missing.mp3")), none), 0);
    FifoWatch fifo(dir.file("fifo.mp3"));
    EXPECT_EQ(sender.uploadFile(uploadFile(fifo.path()), none), 0);
    EXPECT_TRUE(fifo.neverWaitedOn()) << "a FIFO with no writer fails at once";
    UploadFile noGbk = uploadFile(file("ok.mp3", "abc"));
    // A base name that has no GBK form also fails.
    noGbk.baseName = "😀";
    EXPECT_EQ(sender.uploadFile(noGbk, none), 0);
    EXPECT_TRUE(link.frames().empty());

    // The file shrinks to 10 bytes during the second progress call, so the rest of it cannot be
    // read and no 完成 is sent.
    std::string shrinking = file("shrinking.mp3", std::string(50000, 's'));
    int calls = 0;
    EXPECT_EQ(sender.uploadFile(uploadFile(shrinking),
                                [&](const std::string&) {
                                    if (++calls == 2) std::filesystem::resize_file(shrinking, 10);
                                }),
              0);
    EXPECT_EQ(phases(), (std::vector<std::string>{"开始", "数据"})) << "no \"完成\" for half a file";
}

}  // namespace
}  // namespace vd::test
