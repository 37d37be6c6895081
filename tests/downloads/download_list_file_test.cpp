#include "common/gbk.h"
#include "common/settings.h"
#include "tests/downloads/downloads_fixture.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace vd::test {
namespace {

using downloads::kFinished;
using downloads::kPaused;
using downloads::kRunning;

// Holds the list's writer before each write until it is let go, and counts the writes.
class WriterGate {
public:
    void hold() {
        std::lock_guard guard(lock_);
        open_ = false;
    }
    void release() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // On the writer, before a write. A write on the UI thread is noted, never
    // held: holding it would hold the test.
    void pass(bool onUiThread) {
        std::unique_lock guard(lock_);
        ++writes_;
        onUiThread_ = onUiThread_ || onUiThread;
        changed_.notify_all();
        if (!onUiThread) changed_.wait(guard, [this] { return open_; });
    }
    // Waits until the writer has come to its nth write.
    bool reached(int n) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return writes_ >= n; });
    }
    int writes() {
        std::lock_guard guard(lock_);
        return writes_;
    }
    bool wroteOnUiThread() {
        std::lock_guard guard(lock_);
        return onUiThread_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = true;
    int writes_ = 0;
    bool onUiThread_ = false;
};

class ListFile : public DownloadsFixture {
protected:
    ~ListFile() override {
        // The writer finishes while the gate still lives.
        gate.release();
        player.reset();
        module.reset();
    }
    void useGate() {
        module->listFile().writer().setBeforeWrite([this] { gate.pass(loop.isUiThread()); });
    }
    // A task made and in the list on disk, its transfer started; its downloader's id.
    int add(const std::string& name) {
        manager().createDownloadTask("http://127.0.0.1/" + name + "?t=&1,2", folder(), name);
        waitForList();
        return tasks().back().downloader.id;
    }
    std::string listFile() { return data() + "/edown.ini"; }
    bool listNames(const std::string& name) {
        return listText().find("文件名称=" + name + "\r\n") != std::string::npos;
    }
    std::string listText() { return gbk::toUtf8(readAll(listFile())).value_or("not GBK"); }
    static unsigned mode(const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // One running task that had its size event, one finished.
    std::pair<int, int> runningAndFinished() {
        int running = add("夜曲.mp3");
        int finished = add("b.mp3");
        engine.raise(running, 3, 5000000);
        engine.raise(finished, 3, 4);
        writeAll(folder() + "b.mp3.tmp", "done");
        engine.raise(finished, 4, 4);
        loop.pump();
        tasks()[0].已下大小 = 1234;
        tasks()[0].下载进度 = "0.02%";
        tasks()[0].已用时间 = 7;
        tasks()[1].已用时间 = 3725;
        return {running, finished};
    }

    WriterGate gate;
};

TEST_F(ListFile, SavingStopsRunningTasksAndWritesEachTaskThenTheCount) {
    auto [running, finished] = runningAndFinished();
    info().时钟更新进度.setInterval(1000);
    module->userExit();

    EXPECT_EQ(engine.downloaders.at(running).stops, 1);
    EXPECT_EQ(engine.downloaders.at(finished).stops, 0);
    std::string r = std::to_string(running);
    EXPECT_EQ(listText(),
              "[1]\r\n下载地址=http://127.0.0.1/夜曲.mp3?t=&1,2\r\n对象信息=" + r +
                  "\r\n下载状态=1\r\n保存路径=" + folder() +
                  "\r\n文件名称=夜曲.mp3\r\n文件大小=5000000\r\n已下大小=1234\r\n下载进度=0.02%\r\n已用时间=7\r\n"
                  "[2]\r\n下载地址=http://127.0.0.1/b.mp3?t=&1,2\r\n对象信息=" +
                  std::to_string(finished) + "\r\n下载状态=4\r\n保存路径=" + folder() +
                  "\r\n文件名称=b.mp3\r\n文件大小=4\r\n已下大小=0\r\n下载进度=100%\r\n已用时间=3725\r\n"
                  "[列表总数]\r\n任务总数=2\r\n");
    EXPECT_EQ(readAll(data() + "/" + r), "resume-" + r);
    EXPECT_FALSE(std::filesystem::exists(data() + "/" + std::to_string(finished)));
    EXPECT_EQ(info().时钟更新进度.interval(), 0u);
    // URLs carry tokens: only the user reads these files.
    for (std::string file : {listFile(), data() + "/" + r, data() + "/hwnd"}) EXPECT_EQ(mode(file), 0600u) << file;
}

TEST_F(ListFile, WithNoTaskNothingIsWritten) {
    module->userExit();
    EXPECT_FALSE(std::filesystem::exists(listFile()));
    EXPECT_EQ(readAll(data() + "/hwnd"), std::to_string(info().id()));
}

TEST_F(ListFile, ARestartBringsBackTasksStatesAndResumeStates) {
    auto [running, finished] = runningAndFinished();
    module->userExit();
    startPlayer();

    ASSERT_EQ(tasks().size(), 2u);
    EXPECT_EQ(row(1), (std::vector<std::string>{"夜曲.mp3", "4.8MB", "0.02%", "", "", "00:00:07"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"b.mp3", "4B", "100%", "", "", "01:02:05"}));
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(picture(2), kFinished);
    EXPECT_EQ(tasks()[0].resumeState, "resume-" + std::to_string(running));
    EXPECT_EQ(tasks()[0].对象信息, running);
    EXPECT_EQ(tasks()[0].已下大小, 1234);
    EXPECT_TRUE(std::filesystem::exists(listFile())) << "the list stays until a newer one replaces it";
    EXPECT_TRUE(std::filesystem::exists(data() + "/" + std::to_string(running))) << "with the resume files it names";

    int reloaded = tasks()[0].downloader.id;
    const http::DownloadParams& p = engine.downloaders.at(reloaded).params;
    EXPECT_EQ(engine.downloaders.at(reloaded).starts, 0) << "nothing starts by itself";
    list().clickCell(1, 1);
    info().图形按钮_开始.click();
    EXPECT_EQ(engine.downloaders.at(reloaded).resumedWith, "resume-" + std::to_string(running));
    EXPECT_EQ(p.setting6, 5);
    EXPECT_EQ(p.url, "http://127.0.0.1/夜曲.mp3?t=&1,2");
    EXPECT_EQ(p.target, folder() + "夜曲.mp3.tmp");
    EXPECT_EQ(tasks()[0].下载状态, kRunning);

    // Its events reach it under its new downloader's id.
    engine.raise(reloaded, 3, 5000000);
    loop.pump();
    EXPECT_EQ(tasks()[0].对象信息, reloaded);
}

TEST_F(ListFile, TasksThatWouldShareAResumeFileEachGetTheirOwn) {
    // Two that never had a size event (对象信息 0), two with the same one from an earlier run.
    for (const char* name : {"a", "b", "c", "d"}) add(name);
    tasks()[2].对象信息 = 3;
    tasks()[3].对象信息 = 3;
    module->userExit();
    startPlayer();

    ASSERT_EQ(tasks().size(), 4u);
    std::set<std::string> states;
    for (const auto& t : tasks()) {
        EXPECT_EQ(t.下载状态, kPaused) << t.文件名称;
        states.insert(t.resumeState);
    }
    EXPECT_EQ(states.size(), 4u) << "no resume file was overwritten";
}

TEST_F(ListFile, ATaskThatCouldNotBeStoppedStillComesBackPaused) {
    add("a.mp3");
    engine.stops = false;
    module->userExit();
    startPlayer();
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(tasks()[0].下载状态, kPaused);
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_TRUE(tasks()[0].resumeState.empty());
}

TEST_F(ListFile, AListWithoutAUsableCountLoadsOnlyWhatItHas) {
    struct Case {
        const char* text;
        std::size_t tasks;
    };
    const Case cases[] = {
        {"[1]\r\n下载地址=http://h/a\r\n文件名称=a\r\n", 0},
        {"[1]\r\n下载地址=http://h/a\r\n[列表总数]\r\n任务总数=x\r\n", 0},
        {"[1]\r\n下载地址=http://h/a\r\n保存路径=/m/"
         "\r\n文件名称=a\r\n下载状态=4\r\n[列表总数]\r\n任务总数=99999999\r\n",
         1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(std::filesystem::create_directories(data()) || std::filesystem::is_directory(data()));
        writeAll(listFile(), *gbk::fromUtf8(c.text));
        startPlayer();
        EXPECT_EQ(tasks().size(), c.tasks) << c.text;
        EXPECT_TRUE(std::filesystem::exists(listFile())) << c.text;
    }
    EXPECT_EQ(row(1)[0], "a");
}

// Starting again without an end in between is what follows a kill or a crash.
TEST_F(ListFile, TheListOnDiskKeepsUpWithEveryChangeSoThatAKillLosesNothing) {
    const std::string a = std::to_string(add("a.mp3"));
    EXPECT_NE(listText().find("任务总数=1"), std::string::npos) << "written when it is made";
    engine.raise(std::stoi(a), 3, 5000000);
    waitForList();
    EXPECT_EQ(readAll(data() + "/" + a), "current-" + a) << "running, with the state it would stop with";
    EXPECT_EQ(tasks()[0].下载状态, kRunning) << "and not stopped for it";
    EXPECT_EQ(engine.downloaders.at(std::stoi(a)).stops, 0);

    int b = add("b.mp3");
    engine.raise(b, 3, 4);
    writeAll(folder() + "b.mp3.tmp", "done");
    engine.raise(b, 4, 4);
    waitForList();
    EXPECT_NE(listText().find("[2]\r\n下载地址=http://127.0.0.1/b.mp3?t=&1,2\r\n对象信息=" + std::to_string(b) +
                              "\r\n下载状态=4"),
              std::string::npos)
        << listText();
    list().clickCell(1, 1);
    info().图形按钮_暂停.click();
    waitForList();
    EXPECT_EQ(readAll(data() + "/" + a), "resume-" + a);

    startPlayer();
    ASSERT_EQ(tasks().size(), 2u);
    EXPECT_EQ(tasks()[0].resumeState, "resume-" + a);
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(picture(2), kFinished);
    EXPECT_EQ(row(1)[1], "4.8MB");

    // Deleted, a task goes from the list and its resume file with it.
    list().clickCell(1, 1);
    desktop.answer(2);  // 否: the files stay
    info().图形按钮_删除.click();
    waitForList();
    EXPECT_FALSE(std::filesystem::exists(data() + "/" + a));
    startPlayer();
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(tasks()[0].文件名称, "b.mp3");

    list().clickCell(1, 1);
    desktop.answer(2);
    info().图形按钮_删除.click();
    waitForList();
    EXPECT_FALSE(std::filesystem::exists(listFile())) << "no list names a deleted task";
    startPlayer();
    EXPECT_TRUE(tasks().empty());
}

TEST_F(ListFile, TheListIsWrittenOffTheUiThreadAndANewTaskStartsOnlyOnceTheListNamesIt) {
    useGate();
    std::vector<bool> namedAtStart;
    engine.onStart = [&](int id) {
        for (const auto& t : tasks())
            if (t.downloader.id == id)
                namedAtStart.push_back(std::filesystem::exists(listFile()) && listNames(t.文件名称));
    };
    add("a.mp3");
    gate.hold();
    manager().createDownloadTask("http://127.0.0.1/b.mp3", folder(), "b.mp3");
    ASSERT_TRUE(gate.reached(2));
    // The writer is held in its write; the UI thread goes on meanwhile.
    loop.pump();
    list().clickCell(2, 1);
    EXPECT_TRUE(info().图形按钮_暂停.enabled());
    EXPECT_EQ(row(2)[0], "b.mp3");
    EXPECT_EQ(engine.downloaders.at(tasks()[1].downloader.id).starts, 0) << "not before the list names it";
    EXPECT_FALSE(listNames("b.mp3"));

    gate.release();
    waitForList();
    EXPECT_EQ(engine.downloaders.at(tasks()[1].downloader.id).starts, 1);
    EXPECT_EQ(namedAtStart, (std::vector<bool>{true, true}));
    EXPECT_FALSE(gate.wroteOnUiThread());
}

TEST_F(ListFile, ManyChangesWhileTheWriterIsHeldEndInOneWriteOfTheNewestState) {
    useGate();
    int a = add("a.mp3");
    ASSERT_EQ(gate.writes(), 1);
    gate.hold();
    engine.raise(a, 3, 5000000);
    loop.pump();
    ASSERT_TRUE(gate.reached(2));
    // While that write is held: three more tasks, a size event, a pause and a finish.
    for (const char* name : {"b.mp3", "c.mp3", "d.mp3"})
        manager().createDownloadTask(std::string("http://127.0.0.1/") + name, folder(), name);
    list().clickCell(1, 1);
    info().图形按钮_暂停.click();
    tasks()[1].文件大小 = 4;
    writeAll(folder() + "b.mp3.tmp", "done");
    manager().handleDownloadEvent(4, 4, tasks()[1].downloader.id);
    EXPECT_EQ(gate.writes(), 2);

    gate.release();
    waitForList();
    EXPECT_EQ(gate.writes(), 3) << "one write after the held one";
    EXPECT_NE(listText().find("任务总数=4"), std::string::npos) << listText();
    EXPECT_NE(listText().find("[2]\r\n下载地址=http://127.0.0.1/b.mp3\r\n对象信息=0\r\n下载状态=4"), std::string::npos)
        << listText();
    EXPECT_EQ(readAll(data() + "/" + std::to_string(a)), "resume-" + std::to_string(a)) << "the pause's state";
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(engine.downloaders.at(tasks()[i].downloader.id).starts, i == 1 ? 0 : 1)
            << tasks()[i].文件名称 << ": each new one started, once, unless it finished first";
}

TEST_F(ListFile, TheOrderlyEndWaitsForTheWriterAndNothingIsWrittenOrStartedAfterIt) {
    useGate();
    int a = add("a.mp3");
    gate.hold();
    engine.raise(a, 3, 5000000);
    loop.pump();
    ASSERT_TRUE(gate.reached(2));
    manager().createDownloadTask("http://127.0.0.1/b.mp3", folder(), "b.mp3");
    int b = tasks()[1].downloader.id;
    gate.release();
    module->shutDown();

    const std::string saved = listText();
    EXPECT_NE(saved.find("任务总数=2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("对象信息=" + std::to_string(a) + "\r\n下载状态=1"), std::string::npos) << saved;
    EXPECT_EQ(readAll(data() + "/" + std::to_string(a)), "resume-" + std::to_string(a)) << "stopped for the save";
    const int writes = gate.writes();
    // Late events of the ending transfers, and the start that waited for a list.
    manager().handleDownloadEvent(3, 10, b);
    info().图形按钮_删除.click();
    loop.pump();
    EXPECT_EQ(engine.downloaders.at(b).starts, 0);
    EXPECT_EQ(gate.writes(), writes);
    EXPECT_EQ(listText(), saved);
}

// A kill after the finished file took its name and before the list was written:
// the next start sees the task finished rather than fetching it again for ever.
TEST_F(ListFile, AKillBetweenTheFinishedFilesNameAndTheListLeavesTheTaskFinished) {
    enum class Left { OnlyTheFinishedName, BothNamesOnOneFile, TheTransferBesideAnotherFile, AShorterFile };
    for (Left left : {Left::OnlyTheFinishedName, Left::BothNamesOnOneFile, Left::TheTransferBesideAnotherFile,
                      Left::AShorterFile}) {
        SCOPED_TRACE(static_cast<int>(left));
        std::filesystem::remove(folder() + "a.mp3");
        std::filesystem::remove(folder() + "a.mp3.tmp");
        int a = add("a.mp3");
        engine.raise(a, 3, 4);
        loop.pump();
        const std::string transfer = folder() + "a.mp3.tmp", finished = folder() + "a.mp3";
        writeAll(left == Left::AShorterFile ? finished : transfer, left == Left::AShorterFile ? "don" : "done");
        if (left == Left::OnlyTheFinishedName) std::filesystem::rename(transfer, finished);
        if (left == Left::BothNamesOnOneFile) std::filesystem::create_hard_link(transfer, finished);
        if (left == Left::TheTransferBesideAnotherFile) writeAll(finished, "else");

        startPlayer();
        ASSERT_EQ(tasks().size(), 1u);
        const bool moved = left == Left::OnlyTheFinishedName || left == Left::BothNamesOnOneFile;
        EXPECT_EQ(picture(1), moved ? kFinished : kPaused);
        EXPECT_EQ(row(1)[2], moved ? "100%" : "");
        EXPECT_EQ(std::filesystem::exists(transfer), left == Left::TheTransferBesideAnotherFile);
        EXPECT_EQ(readAll(finished), left == Left::AShorterFile                   ? "don"
                                     : left == Left::TheTransferBesideAnotherFile ? "else"
                                                                                  : "done");
        list().clickCell(1, 1);
        desktop.answer(2);  // 否: the files stay
        info().图形按钮_删除.click();
    }
}

TEST_F(ListFile, ResumeFilesThatNoListNamesAreRemovedOnceANewerListIsInPlace) {
    std::filesystem::create_directories(data());
    writeAll(data() + "/77", "left by a list long gone");
    writeAll(data() + "/notes", "not ours");
    int id = add("a.mp3");
    EXPECT_FALSE(std::filesystem::exists(data() + "/77"));
    EXPECT_TRUE(std::filesystem::exists(data() + "/notes"));
    EXPECT_TRUE(std::filesystem::exists(data() + "/hwnd"));
    engine.raise(id, 3, 10);
    waitForList();
    EXPECT_TRUE(std::filesystem::exists(data() + "/" + std::to_string(id)));
    EXPECT_FALSE(std::filesystem::exists(data() + "/1")) << "the name it had before its size event went";
}

TEST_F(ListFile, AThousandTasksLoadFromOneReadingOfTheFile) {
    std::filesystem::create_directories(data());
    std::string text;
    for (int i = 1; i <= 1000; ++i) {
        std::string n = std::to_string(i);
        text += "[" + n + "]\r\n下载地址=http://h/" + n + ".mp3\r\n对象信息=" + n +
                "\r\n下载状态=1\r\n保存路径=/m/\r\n文件名称=歌" + n + ".mp3\r\n文件大小=2048\r\n已下大小=" + n +
                "\r\n下载进度=1.00%\r\n已用时间=" + n + "\r\n";
    }
    text += "[列表总数]\r\n任务总数=1000\r\n";
    writeAll(listFile(), *gbk::fromUtf8(text));
    startPlayer();
    ASSERT_EQ(tasks().size(), 1000u);
    EXPECT_EQ(tasks()[999].文件名称, "歌1000.mp3");
    EXPECT_EQ(tasks()[999].已下大小, 1000);
    EXPECT_EQ(row(1000), (std::vector<std::string>{"歌1000.mp3", "2KB", "1.00%", "", "", "00:16:40"}));
}

TEST_F(ListFile, TheUsersExitThroughTheTraySavesTheList) {
    add("a.mp3");
    windows->trayPopupWindow.load();
    EXPECT_THROW(windows->trayPopupWindow.列表框EX1.choose(2), hooks::ProcessExit);  // "退出"
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(listFile()));
    startPlayer();
    EXPECT_EQ(tasks().size(), 1u);
}

TEST_F(ListFile, TheOrderlyEndSavesTheListToo) {
    add("a.mp3");
    module->shutDown();
    EXPECT_TRUE(std::filesystem::exists(listFile()));
}

TEST_F(ListFile, TheProgramsDataFolderLiesBelowTheCurrentDirectory) {
    struct Restore {
        std::filesystem::path folder = std::filesystem::current_path();
        ~Restore() { std::filesystem::current_path(folder); }
    } restore;
    for (const char* sub : {"one", "two"}) std::filesystem::create_directories(dir.file(sub));
    std::filesystem::current_path(dir.file("one"));
    startPlayer("Data");
    add("a.mp3");
    module->userExit();
    EXPECT_TRUE(std::filesystem::exists(dir.file("one/Data/edown.ini")));

    std::filesystem::current_path(dir.file("two"));
    startPlayer("Data");
    EXPECT_TRUE(tasks().empty()) << "another folder, another list";
    std::filesystem::current_path(dir.file("one"));
    startPlayer("Data");
    EXPECT_EQ(tasks().size(), 1u);
}

// What stands at a name in "Data" in place of a file the list wrote: a folder,
// a FIFO (opening one for reading waits for a writer) or a file beyond its bound.
enum class Stand { Folder, Fifo, TooLarge };
const char* nameOf(Stand s) { return s == Stand::Folder ? "folder" : s == Stand::Fifo ? "FIFO" : "too large"; }

void place(Stand s, const std::string& path) {
    namespace fs = std::filesystem;
    if (s == Stand::Folder) fs::create_directories(path);
    if (s == Stand::Fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    if (s == Stand::TooLarge) writeAll(path, std::string(100, 'x'));
}

// It is still there, as it was put.
bool stands(Stand s, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (s == Stand::Folder) return fs::is_directory(path, ignored);
    if (s == Stand::Fifo) return fs::is_fifo(path, ignored);
    return readAll(path) == std::string(100, 'x');
}

// A bound small enough for a test's file, back to the defaults at the end.
struct SmallBound {
    explicit SmallBound(const char* key, const std::string& bytes = "99") { settings::set(key, bytes); }
    ~SmallBound() { settings::resetToDefaults(); }
};

TEST_F(ListFile, AResumeFileThatIsNoFileOrTooLargeReadsAsMissingAndIsNeverReplacedOrDeleted) {
    SmallBound bound("files.resume_max_bytes");
    for (Stand s : {Stand::Folder, Stand::Fifo, Stand::TooLarge}) {
        SCOPED_TRACE(nameOf(s));
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        // Read at start: the task comes back without a resume state.
        writeAll(listFile(), *gbk::fromUtf8("[1]\r\n下载地址=http://h/a.mp3\r\n对象信息=5\r\n下载状态=1\r\n保存路径=" +
                                            folder() + "\r\n文件名称=a.mp3\r\n[列表总数]\r\n任务总数=1\r\n"));
        place(s, data() + "/5");
        startPlayer();
        ASSERT_EQ(tasks().size(), 1u);
        EXPECT_TRUE(tasks()[0].resumeState.empty());
        EXPECT_EQ(picture(1), kPaused);

        // Written at the end: a task whose resume file name is taken keeps the list
        // all the same, and the thing at that name stays.
        int id = add("b.mp3");
        engine.raise(id, 3, 10);
        waitForList();
        std::filesystem::remove(data() + "/" + std::to_string(id));
        place(s, data() + "/" + std::to_string(id));
        module->userExit();
        EXPECT_TRUE(stands(s, data() + "/5"));
        EXPECT_TRUE(stands(s, data() + "/" + std::to_string(id)));
        EXPECT_TRUE(listNames("b.mp3")) << listText();
        startPlayer();
        ASSERT_EQ(tasks().size(), 2u);
        EXPECT_TRUE(tasks()[1].resumeState.empty());
    }
}

TEST_F(ListFile, AListFileThatIsNoFileOrTooLargeLoadsNothingAndIsNeverReplacedOrDeleted) {
    for (Stand s : {Stand::Folder, Stand::Fifo, Stand::TooLarge}) {
        SCOPED_TRACE(nameOf(s));
        // No list of this bound can be written either: that says so once, and keeps nothing.
        std::optional<SmallBound> bound;
        if (s == Stand::TooLarge) bound.emplace("files.download_list_max_bytes");
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        place(s, listFile());
        startPlayer();
        EXPECT_TRUE(tasks().empty());
        // A new task runs, though no list can keep it; the last one going deletes nothing.
        int id = add("a.mp3");
        EXPECT_EQ(engine.downloaders.at(id).starts, 1);
        EXPECT_TRUE(stands(s, listFile()));
        list().clickCell(1, 1);
        desktop.answer(2);  // 否
        info().图形按钮_删除.click();
        waitForList();
        EXPECT_TRUE(tasks().empty());
        EXPECT_TRUE(stands(s, listFile()));
        add("b.mp3");
        module->userExit();
        EXPECT_TRUE(stands(s, listFile()));
    }
}

// A list that the program grows past what its next start would read is not
// written: the last one written stays, and is what the next start reads. The
// user is told once a run, not at every change.
TEST_F(ListFile, AListGrownPastItsBoundKeepsTheLastOneWrittenAndSaysSoOnce) {
    add("a.mp3");
    add("b.mp3");
    const std::string good = readAll(listFile());
    SmallBound bound("files.download_list_max_bytes", std::to_string(good.size()));
    const std::size_t boxes = desktop.boxes().size();
    int c = add("c.mp3");
    engine.raise(c, 3, 5000000);
    waitForList();
    add("d.mp3");
    EXPECT_EQ(readAll(listFile()), good);
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(desktop.boxes().back().text, "下载列表无法保存：文件过大，" + listFile() + " 仍是上次保存的列表");
    module->userExit();  // the save at the end too
    EXPECT_EQ(readAll(listFile()), good);
    EXPECT_EQ(desktop.boxes().size(), boxes + 1);

    startPlayer();
    ASSERT_EQ(tasks().size(), 2u);
    EXPECT_EQ(tasks()[1].文件名称, "b.mp3");
    // Once the list is small enough again it is written, and a later run is told again.
    list().clickCell(2, 1);
    desktop.answer(2);  // 否
    info().图形按钮_删除.click();
    waitForList();
    EXPECT_FALSE(listNames("b.mp3")) << listText();
    add("e.mp3");
    add("f.mp3");
    EXPECT_EQ(desktop.boxes().size(), boxes + 3);  // the question, and this run's word
}

// The same for a resume file: the one written last stays, and the next start
// goes on from it.
TEST_F(ListFile, AResumeFileGrownPastItsBoundKeepsTheLastOneWrittenAndSaysSoOnce) {
    int a = add("a.mp3");
    engine.raise(a, 3, 5000000);
    waitForList();
    const std::string resume = data() + "/" + std::to_string(a);
    ASSERT_EQ(readAll(resume), "current-" + std::to_string(a));
    SmallBound bound("files.resume_max_bytes", "64");
    engine.statePadding = std::string(60, 'v');
    const std::size_t boxes = desktop.boxes().size();
    add("b.mp3");
    add("c.mp3");
    module->userExit();
    EXPECT_EQ(readAll(resume), "current-" + std::to_string(a));
    EXPECT_TRUE(listNames("c.mp3")) << "the list itself is written";
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(desktop.boxes().back().text,
              "任务“a.mp3”的续传信息无法保存：文件过大，" + resume + " 仍是上次保存的内容");

    startPlayer();
    ASSERT_EQ(tasks().size(), 3u);
    EXPECT_EQ(tasks()[0].resumeState, "current-" + std::to_string(a));
}

// Names and folders as the dialog would refuse them: none of these tasks is
// loaded, the others are, and nothing outside a task's own folder is touched.
TEST_F(ListFile, TasksWhoseNameOrFolderTheDialogWouldRefuseAreLeftOut) {
    namespace fs = std::filesystem;
    const std::string outside = dir.file("outside"), inner = dir.file("a/b/");
    fs::create_directories(outside);
    fs::create_directories(inner);
    writeAll(outside + "/victim.txt", "the user's");
    writeAll(outside + "/victim.txt.tmp", "the user's too");
    struct Case {
        const char* what;
        std::string folder;
        std::string name;
    };
    const Case cases[] = {
        {"a name that climbs out", inner, "../../outside/victim.txt"},
        {"an absolute name", inner, outside + "/victim.txt"},
        {"a name with a folder part", inner, "sub/a.mp3"},
        {"the parent as a name", inner, ".."},
        {"the folder itself as a name", inner, "."},
        {"an empty name", inner, ""},
        {"a name of spaces", inner, "   "},
        {"a name with a control character", inner,
         "a\x01"
         "b.mp3"},
        {"an empty folder", "", "a.mp3"},
        {"a relative folder", "outside/", "victim.txt"},
        {"a folder in Windows form", "C:\\音乐\\", "a.mp3"},
        {"a folder with a forbidden character", dir.file("a?b/"), "a.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data());
        fs::create_directories(data());
        std::string text = "[1]\r\n下载地址=http://h/x\r\n对象信息=5\r\n下载状态=4\r\n保存路径=" + c.folder +
                           "\r\n文件名称=" + c.name +
                           "\r\n文件大小=10\r\n下载进度=100%\r\n"
                           "[2]\r\n下载地址=http://h/good.mp3\r\n下载状态=4\r\n保存路径=" +
                           inner + "\r\n文件名称=good.mp3\r\n[列表总数]\r\n任务总数=2\r\n";
        writeAll(listFile(), *gbk::fromUtf8(text));
        startPlayer();
        ASSERT_EQ(tasks().size(), 1u);
        EXPECT_EQ(row(1)[0], "good.mp3");
        EXPECT_TRUE(fs::exists(listFile())) << "the list stays for the user to see";
    }
    // The task that stayed goes with its files: its own two, and nothing of that
    // name that is no file of its own.
    writeAll(inner + "good.mp3.tmp", "partial");
    fs::create_directories(inner + "good.mp3");
    list().clickCell(1, 1);
    desktop.answer(1);  // 是
    info().图形按钮_删除.click();
    waitForList();
    EXPECT_FALSE(fs::exists(inner + "good.mp3.tmp"));
    EXPECT_TRUE(fs::is_directory(inner + "good.mp3"));
    EXPECT_EQ(readAll(outside + "/victim.txt"), "the user's");
    EXPECT_EQ(readAll(outside + "/victim.txt.tmp"), "the user's too");
}

// A folder of the list without its last "/" is the folder all the same, as in the dialog.
TEST_F(ListFile, AStoredFolderWithoutItsLastSlashIsTakenAsTheDialogTakesIt) {
    std::filesystem::create_directories(data());
    std::string bare = folder().substr(0, folder().size() - 1);
    writeAll(listFile(), *gbk::fromUtf8("[1]\r\n下载地址=http://h/a.mp3\r\n下载状态=1\r\n保存路径=" + bare +
                                        "\r\n文件名称=a.mp3\r\n[列表总数]\r\n任务总数=1\r\n"));
    startPlayer();
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(tasks()[0].transferFile(), folder() + "a.mp3.tmp");
}

}  // namespace
}  // namespace vd::test
