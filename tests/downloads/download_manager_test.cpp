/*
 * Drives the download manager over the stub engine and checks what a person sees: list rows, row
 * icons, the list's tip, toolbar buttons, message boxes and files in the test folder. An event
 * raised with engine.raise reaches its task only when loop.pump runs the UI thread, so each test
 * raises, pumps, then asserts. The Manager fixture swaps the shell opener for one that records
 * each target in `opened` and reports success, and clears it again on teardown. A task made
 * through add is appended, so the newest task is both the last row and tasks().back().
 */
#include "platform/shell/open.h"
#include "tests/downloads/downloads_fixture.h"

#include <cerrno>

namespace vd::test {
namespace {

using downloads::kFinished;
using downloads::kPaused;
using downloads::kRunning;

class Manager : public DownloadsFixture {
protected:
    Manager() {
        shell::setOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    // Clears the opener so that no later test calls a lambda holding this destroyed fixture.
    ~Manager() override { shell::setOpener(nullptr); }

    // A task as the dialog makes it, its transfer started; its downloader's id.
    int add(const std::string& name) {
        // waitForList returns only after the list is on disk and the new task's transfer has
        // begun; the id is read from the last task because a new one is appended.
        manager().createDownloadTask("http://127.0.0.1/" + name, folder(), name);
        waitForList();
        return tasks().back().downloader.id;
    }
    void select(int row) { list().clickCell(row, 1); }
    // Enabled states in the order 开始, 暂停, 删除, 目录, compared as one vector so a single assertion
    // covers all four.
    std::vector<bool> toolbar() {
        return {info().图形按钮_开始.enabled(), info().图形按钮_暂停.enabled(), info().图形按钮_删除.enabled(),
                info().图形按钮_目录.enabled()};
    }

    std::vector<std::string> opened;
};

TEST_F(Manager, ANewTaskStartsAndShowsItsNameBeforeAnyEvent) {
    int id = add("a.mp3");
    ASSERT_EQ(tasks().size(), 1u);
    // Columns are name, size, percentage, speed, time left and elapsed; before any event only the
    // name and a zero elapsed time are filled.
    EXPECT_EQ(row(1), (std::vector<std::string>{"a.mp3", "", "", "", "", "00:00:00"}));
    EXPECT_EQ(picture(1), kRunning);
    const http::DownloadParams& p = engine.downloaders.at(id).params;
    EXPECT_EQ(engine.downloaders.at(id).starts, 1);
    EXPECT_EQ(p.setting1, 4096);
    EXPECT_EQ(p.url, "http://127.0.0.1/a.mp3");
    // The transfer writes to the final name plus .tmp in the task's folder; the final name appears
    // only when the task finishes.
    EXPECT_EQ(p.target, folder() + "a.mp3.tmp");
    EXPECT_EQ(p.setting6, 1);
    EXPECT_EQ(p.setting8, 20000);
    EXPECT_EQ(p.userName, "anonymous");
    EXPECT_EQ(p.fileTypes, ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm");
    // The manager hears the engine through the event callback alone; no info callback is set.
    EXPECT_TRUE(p.eventCallback);
    EXPECT_FALSE(p.infoCallback);
}

TEST_F(Manager, EngineEventsChangeTheTaskOnTheUiThread) {
    int id = add("a.mp3");
    test::writeAll(folder() + "a.mp3.tmp", "bytes");

    engine.raise(id, 3, 5000000);
    EXPECT_EQ(list().cellText(1, 2), "") << "events wait for the UI thread";
    // After the pump, 5000000 bytes show as 4.8MB (5000000 / 1048576 ≈ 4.77, one decimal), and the
    // task holds both the size and its downloader's id.
    loop.pump();
    EXPECT_EQ(list().cellText(1, 2), "4.8MB");
    EXPECT_EQ(tasks()[0].文件大小, 5000000);
    EXPECT_EQ(tasks()[0].对象信息, id);

    // None of these codes, nor a completion count of 4999999 (one byte under the known size),
    // moves the task off running or renames the .tmp file.
    for (int ignored : {18, 1, 2, 5}) engine.raise(id, ignored, 5000000);
    engine.raise(id, 4, 4999999);
    loop.pump();
    EXPECT_EQ(tasks()[0].下载状态, kRunning) << "a short file is no finished one";
    EXPECT_EQ(picture(1), kRunning);
    EXPECT_TRUE(std::filesystem::exists(folder() + "a.mp3.tmp"));

    // A count equal to the size finishes the task: a.mp3.tmp is renamed to a.mp3 with its bytes,
    // the row shows 100%, and speed and time left become a single space.
    engine.raise(id, 4, 5000000);
    loop.pump();
    EXPECT_EQ(row(1), (std::vector<std::string>{"a.mp3", "4.8MB", "100%", " ", " ", "00:00:00"}));
    EXPECT_EQ(picture(1), kFinished);
    EXPECT_EQ(tasks()[0].下载状态, kFinished);
    EXPECT_EQ(test::readAll(folder() + "a.mp3"), "bytes");
    EXPECT_FALSE(std::filesystem::exists(folder() + "a.mp3.tmp"));

    // Code 7 turns even a finished task back to running.
    engine.raise(id, 7);
    loop.pump();
    EXPECT_EQ(picture(1), kRunning);
    EXPECT_EQ(tasks()[0].下载状态, kRunning);

    // A direct callback naming an id that matches no task leaves the list alone, while code 9 for
    // the real id removes the row and destroys its downloader.
    engine.downloaders.at(id).params.eventCallback(9, 0, 0, 0, 999);  // no task has it
    loop.pump();
    EXPECT_EQ(tasks().size(), 1u);
    engine.raise(id, 9);
    loop.pump();
    EXPECT_TRUE(tasks().empty());
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_TRUE(engine.downloaders.at(id).destroyed);
}

TEST_F(Manager, ATransferThatFailedShowsAsPausedAndStartsAgainFromItsResumeState) {
    int id = add("a.mp3");
    engine.raise(id, 3, 5000000);
    loop.pump();
    // Seeds elapsed time, speed and time left so the failure below can be seen to clear those
    // cells and show 65 seconds as 00:01:05.
    tasks()[0].已用时间 = 65;
    list().setCellText(1, 4, "118 KB");
    list().setCellText(1, 5, "00:00:40");
    select(1);
    EXPECT_EQ(toolbar(), (std::vector<bool>{false, true, true, true}));

    engine.raise(id, 8, 7);  // the connection dropped
    loop.pump();
    // Code 8 pauses the task and stores the resume state the stub hands back, resume-<id>; the
    // percentage cell empties.
    EXPECT_EQ(tasks()[0].下载状态, kPaused);
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(row(1), (std::vector<std::string>{"a.mp3", "4.8MB", "", " ", " ", "00:01:05"}));
    EXPECT_EQ(tasks()[0].resumeState, "resume-" + std::to_string(id));
    EXPECT_EQ(toolbar(), (std::vector<bool>{true, false, true, true})) << "开始 retries it";

    engine.raise(id, 8, 7);  // a late one for a task already paused
    loop.pump();
    // The late failure for a task already paused sends no second stop, so the count stays at 1.
    EXPECT_EQ(engine.downloaders.at(id).stops, 1);

    // 开始 hands the stored resume state back to the engine instead of starting afresh.
    info().图形按钮_开始.click();
    EXPECT_EQ(engine.downloaders.at(id).resumedWith, "resume-" + std::to_string(id));
    EXPECT_EQ(tasks()[0].下载状态, kRunning);
}

// The list's tip names each task that its file stopped, and why, in the words
// every window uses for the cause; a task that runs again, or goes, leaves it.
TEST_F(Manager, ATransferThatItsFileStoppedSaysWhyInTheListsTip) {
    // Of three failures, only the two raised with code 23 and an errno get a line in the tip, in
    // list order and joined by a newline.
    int full = add("full.mp3"), broken = add("broken.mp3"), dropped = add("dropped.mp3");
    engine.raise(full, 8, 23, ENOSPC);
    engine.raise(broken, 8, 23, EIO);
    engine.raise(dropped, 8, 7);  // the connection, not the file
    loop.pump();
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(picture(r), kPaused);
    EXPECT_EQ(list().tip(), "full.mp3：磁盘空间不足，下载已暂停\nbroken.mp3：无法写入，下载已暂停");

    // Starting row 1 again drops its line; deleting row 2 while keeping its files drops the last
    // one, leaving the tip empty.
    select(1);
    info().图形按钮_开始.click();
    EXPECT_EQ(list().tip(), "broken.mp3：无法写入，下载已暂停");
    select(2);
    desktop.answer(2);  // 否
    info().图形按钮_删除.click();
    EXPECT_EQ(list().tip(), "");

    // Each cause its own words; what stands at the transfer file's name is named.
    struct Case {
        int error;
        const char* tip;
    };
    // ENOSPC and EDQUOT share one wording; ELOOP and EMLINK put the transfer file's name into the
    // text.
    for (Case c : {Case{EACCES, "a.mp3：没有访问权限，下载已暂停"}, Case{EROFS, "a.mp3：磁盘只读，下载已暂停"},
                   Case{EFBIG, "a.mp3：文件过大，下载已暂停"}, Case{EDQUOT, "a.mp3：磁盘空间不足，下载已暂停"},
                   Case{ELOOP, "a.mp3：a.mp3.tmp 不是普通文件，下载已暂停"},
                   Case{EMLINK, "a.mp3：a.mp3.tmp 文件另有链接，下载已暂停"}}) {
        int id = add("a.mp3");
        engine.raise(id, 8, 23, c.error);
        loop.pump();
        EXPECT_EQ(list().tip(), c.tip) << c.error;
        // The new task is the last row; deleting it after each case keeps the tip down to one
        // task's line.
        select(static_cast<int>(tasks().size()));
        desktop.answer(2);  // 否
        info().图形按钮_删除.click();
    }

    // A paused task's 开始 that its file refuses stays paused, and says why.
    int refused = add("c.mp3");
    engine.raise(refused, 8, 7);
    loop.pump();
    EXPECT_EQ(list().tip(), "");
    // With resumes off the stub refuses the resume, so the task stays paused and the file error
    // raised afterwards still gives c.mp3 its tip line.
    engine.resumes = false;
    select(static_cast<int>(tasks().size()));
    info().图形按钮_开始.click();
    engine.raise(refused, 8, 23, EMLINK);
    loop.pump();
    EXPECT_EQ(tasks().back().下载状态, kPaused);
    EXPECT_EQ(list().tip(), "c.mp3：c.mp3.tmp 文件另有链接，下载已暂停");
}

TEST_F(Manager, TwoTasksKeepTheirOwnRowsWhenTheFirstGoes) {
    int first = add("a.mp3");
    int second = add("b.mp3");
    // Removing the first task moves the second into row 1 with its own size, 2048 bytes shown as
    // 2KB, and its downloader survives.
    engine.raise(second, 3, 2048);
    engine.raise(first, 9);
    loop.pump();
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(tasks()[0].downloader.id, second);
    EXPECT_EQ(row(1), (std::vector<std::string>{"b.mp3", "2KB", "", "", "", "00:00:00"}));
    EXPECT_FALSE(engine.downloaders.at(second).destroyed);
}

TEST_F(Manager, AFinishedFileNeverReplacesOneOfTheSameName) {
    int id = add("a.mp3");
    // A file already at the final name blocks the rename: both files keep their bytes, and the
    // task pauses with a resume state instead of finishing.
    test::writeAll(folder() + "a.mp3.tmp", "new");
    test::writeAll(folder() + "a.mp3", "someone else's");
    engine.raise(id, 3, 3);
    engine.raise(id, 4, 3);
    loop.pump();
    EXPECT_EQ(test::readAll(folder() + "a.mp3"), "someone else's");
    EXPECT_EQ(test::readAll(folder() + "a.mp3.tmp"), "new");
    EXPECT_EQ(tasks()[0].下载状态, kPaused) << "not shown as finished; it may be started again";
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(tasks()[0].resumeState, "resume-" + std::to_string(id));

    select(1);
    info().图形按钮_开始.click();
    EXPECT_EQ(engine.downloaders.at(id).resumedWith, "resume-" + std::to_string(id));
}

TEST_F(Manager, TheToolbarFollowsTheSelectedTasksState) {
    EXPECT_EQ(toolbar(), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(info().图形按钮_新建.enabled());
    add("a.mp3");
    add("b.mp3");
    int third = add("c.mp3");
    // Row 2 is made paused directly; row 3 finishes on a 1-byte size and count, its .tmp written
    // before the pump that renames it.
    tasks()[1].下载状态 = kPaused;
    engine.raise(third, 3, 1);
    engine.raise(third, 4, 1);
    test::writeAll(folder() + "c.mp3.tmp", "c");
    loop.pump();

    struct Case {
        int row;
        std::vector<bool> buttons;  // 开始, 暂停, 删除, 目录
    };
    // Running allows 暂停, paused allows 开始, finished allows neither; 删除 and 目录 follow any selected
    // task.
    for (Case c : {Case{1, {false, true, true, true}}, Case{2, {true, false, true, true}},
                   Case{3, {false, false, true, true}}}) {
        select(c.row);
        EXPECT_EQ(toolbar(), c.buttons) << c.row;
    }
    // With the selection cleared and the manager told of it, every button is disabled again, as
    // with no tasks.
    list().setSelection(0);
    manager().onTaskSelectionChanged();
    EXPECT_EQ(toolbar(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(Manager, PauseAndStartGoThroughTheEngineAndKeepTheResumeState) {
    int id = add("a.mp3");
    tasks()[0].已用时间 = 65;
    select(1);
    list().setCellText(1, 4, "118 KB");

    // With stops off the stub refuses the stop: the task stays running and the speed cell keeps
    // its text.
    engine.stops = false;
    info().图形按钮_暂停.click();
    EXPECT_EQ(tasks()[0].下载状态, kRunning) << "a failed stop changes nothing";
    EXPECT_EQ(list().cellText(1, 4), "118 KB");

    engine.stops = true;
    info().图形按钮_暂停.click();
    EXPECT_EQ(tasks()[0].下载状态, kPaused);
    EXPECT_EQ(picture(1), kPaused);
    // A pause with no size event leaves size and percentage empty, sets speed and time left to a
    // space, and shows the 65 seconds elapsed.
    EXPECT_EQ(row(1), (std::vector<std::string>{"a.mp3", "", "", " ", " ", "00:01:05"}));
    EXPECT_EQ(tasks()[0].resumeState, "resume-" + std::to_string(id));
    EXPECT_EQ(toolbar(), (std::vector<bool>{true, false, true, true}));
    info().图形按钮_暂停.click();  // disabled: nothing
    // Two stops reached the engine, the refused one and the accepted one; the click on the
    // disabled button added none.
    EXPECT_EQ(engine.downloaders.at(id).stops, 2);

    // A refused resume keeps the task paused and keeps its resume state, so 开始 can be tried again.
    engine.resumes = false;
    info().图形按钮_开始.click();
    EXPECT_EQ(tasks()[0].下载状态, kPaused) << "a failed resume changes nothing";
    EXPECT_FALSE(tasks()[0].resumeState.empty());

    engine.resumes = true;
    info().图形按钮_开始.click();
    EXPECT_EQ(engine.downloaders.at(id).resumedWith, "resume-" + std::to_string(id));
    EXPECT_EQ(tasks()[0].下载状态, kRunning);
    EXPECT_EQ(picture(1), kRunning);
    // A resume that succeeds uses up the state, leaving it empty.
    EXPECT_TRUE(tasks()[0].resumeState.empty());
    EXPECT_EQ(toolbar(), (std::vector<bool>{false, true, true, true}));
}

TEST_F(Manager, DeletingAsksWhetherTheFilesGoToo) {
    int a = add("a.mp3");
    add("b.mp3");
    // Files for a.mp3 and for b.mp3's transfer, so deleting with and without 是 can be told apart;
    // the timer is started so the question can be seen to stop it.
    for (const char* f : {"a.mp3.tmp", "a.mp3", "b.mp3.tmp"}) test::writeAll(folder() + f, "x");
    info().时钟更新进度.setInterval(1000);

    select(2);
    desktop.answer(2);  // 否
    info().图形按钮_删除.click();
    const ui::BoxRequest box = desktop.boxes().back();
    EXPECT_EQ(box.text, "是否同时删除文件？");
    EXPECT_EQ(box.title, "提示");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"是", "否"}));
    // The question sets the progress timer's interval to 0; 否 removes the task but leaves
    // b.mp3.tmp, and with no row selected afterwards every button is disabled.
    EXPECT_EQ(info().时钟更新进度.interval(), 0u);
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder() + "b.mp3.tmp"));
    EXPECT_EQ(toolbar(), (std::vector<bool>{false, false, false, false}));

    select(1);
    desktop.answer(1);  // 是
    // With 是, the downloader is destroyed at once, but the files go only after the list is
    // written.
    list().key(46);     // the Delete key
    EXPECT_TRUE(tasks().empty());
    EXPECT_TRUE(engine.downloaders.at(a).destroyed);
    waitForList();  // the files go once the list no longer names the task
    EXPECT_FALSE(std::filesystem::exists(folder() + "a.mp3.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder() + "a.mp3"));

    // Nothing selected: the question all the same, and the timer stops, but nothing goes.
    add("c.mp3");
    info().时钟更新进度.setInterval(1000);
    // With no row selected the question is still asked and the timer still stops, yet no task is
    // removed.
    std::size_t asked = desktop.boxes().size();
    desktop.answer(1);
    list().key(46);
    EXPECT_EQ(desktop.boxes().size(), asked + 1);
    EXPECT_EQ(info().时钟更新进度.interval(), 0u);
    EXPECT_EQ(tasks().size(), 1u);
    list().key(13);  // other keys do nothing
    EXPECT_EQ(desktop.boxes().size(), asked + 1);
}

// A task whose name climbs out of its folder, or whose folder is no absolute
// folder of good form, never had its files deleted through it, however it came
// into the list: 是 takes the task away and leaves every file.
TEST_F(Manager, DeletingATaskWithAClimbingNameOrAForeignFolderDeletesNoFile) {
    std::filesystem::create_directories(folder() + "tasks");
    // The test folder as a path relative to the working directory, giving a task a folder that is
    // not absolute.
    const std::string fromHere = std::filesystem::relative(folder(), std::filesystem::current_path()).string() + "/";
    struct Case {
        std::string folder;
        std::string name;
        std::string victim;  // what the task's finished file would name
    };
    // A name with .. that leaves tasks/, a relative folder, a folder with no trailing separator
    // whose plain concatenation names tasksvictim.mp3, and a folder ending in a backslash.
    for (const Case& c : {Case{folder() + "tasks/", "../victim.mp3", folder() + "victim.mp3"},
                          Case{fromHere, "victim.mp3", folder() + "victim.mp3"},
                          Case{folder() + "tasks", "victim.mp3", folder() + "tasksvictim.mp3"},
                          Case{folder() + "tasks\\", "victim.mp3", folder() + "tasks\\victim.mp3"}}) {
        SCOPED_TRACE(c.folder + c.name);
        test::writeAll(c.victim, "kept");
        test::writeAll(c.victim + ".tmp", "kept");
        downloads::DownloadTask task;
        task.下载地址 = "http://127.0.0.1/victim.mp3";
        task.下载状态 = kPaused;
        task.保存路径 = c.folder;
        task.文件名称 = c.name;
        // The task enters as a loaded one, not through the dialog; finishedFile is checked to be
        // exactly folder plus name.
        manager().addLoadedTask(task);
        ASSERT_EQ(tasks().size(), 1u);
        ASSERT_EQ(tasks()[0].finishedFile(), c.folder + c.name);
        select(1);
        desktop.answer(1);  // 是
        info().图形按钮_删除.click();
        // 是 still removes the task, yet after the list write the victim and its .tmp both keep
        // their bytes.
        EXPECT_TRUE(tasks().empty());
        waitForList();
        EXPECT_EQ(readAll(c.victim), "kept");
        EXPECT_EQ(readAll(c.victim + ".tmp"), "kept");
    }
}

TEST_F(Manager, DoubleClickPausesStartsOrOpensAndWaitsForTheSize) {
    int id = add("a.mp3");
    select(1);
    // Before any size event, a double-click changes nothing and sends no stop.
    list().doubleClickCell(1, 1);
    EXPECT_EQ(tasks()[0].下载状态, kRunning) << "no size yet: no reaction";
    EXPECT_EQ(engine.downloaders.at(id).stops, 0);

    engine.raise(id, 3, 10);
    loop.pump();
    // Once a size is known, double-clicks alternate between pause and start.
    list().doubleClickCell(1, 1);
    EXPECT_EQ(tasks()[0].下载状态, kPaused);
    list().doubleClickCell(1, 1);
    EXPECT_EQ(tasks()[0].下载状态, kRunning);

    test::writeAll(folder() + "a.mp3.tmp", "0123456789");
    engine.raise(id, 4, 10);
    loop.pump();
    // On a finished task, the double-click hands the final file to the opener.
    list().doubleClickCell(1, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{folder() + "a.mp3"}));

    info().图形按钮_目录.click();
    EXPECT_EQ(opened.back(), folder());
    EXPECT_TRUE(desktop.boxes().empty());
    // When the opener fails, 目录 shows a box naming the folder.
    shell::setOpener([](const std::string&) { return false; });  // no opener on this desktop
    info().图形按钮_目录.click();
    ASSERT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(desktop.boxes().back().text, "无法打开文件夹：" + folder());
    info().图形按钮_新建.click();
    EXPECT_TRUE(dialog().visible());
}

TEST_F(Manager, TheProgressTickFillsTheRunningRowsAndCountsTheirTime) {
    int running = add("run.mp3");
    int paused = add("paused.mp3");
    int sizeless = add("chunked.mp3");
    int stalled = add("stalled.mp3");
    add("waiting.mp3");
    for (int id : {running, paused, stalled}) engine.raise(id, 3, 10000000);
    loop.pump();
    tasks()[1].下载状态 = kPaused;
    tasks()[1].resumeState = "state";
    tasks()[1].已用时间 = 30;
    // The running downloader is replaced as a whole but keeps its params, so it still reports to
    // its task: 4567000 of 10000000 bytes at 121000 per second.
    engine.downloaders.at(running) = {
        .params = engine.downloaders.at(running).params, .bytes = 4567000, .speed = 121000};
    engine.downloaders.at(paused).bytes = 100;  // an engine that still counts a stopped transfer
    engine.downloaders.at(sizeless).bytes = 2048;
    engine.downloaders.at(sizeless).speed = 1024;
    engine.downloaders.at(stalled).bytes = 5000000;
    // Showing the centre starts the progress timer at 1000 ms.
    info().show();
    ASSERT_EQ(info().时钟更新进度.interval(), 1000u);

    loop.advance(1000);
    loop.advance(1000);
    // 4567000 / 10000000 gives 45.67%, 121000 / 1024 ≈ 118.2 shows as 118 KB, and the 5433000
    // bytes left at 121000 per second take about 44.9 s, shown as 00:00:44; two ticks give
    // 00:00:02.
    EXPECT_EQ(row(1), (std::vector<std::string>{"run.mp3", "9.5MB", "45.67%", "118 KB", "00:00:44", "00:00:02"}));
    EXPECT_EQ(row(2)[5], "00:00:30") << "a paused task keeps its own time";
    EXPECT_EQ(row(3), (std::vector<std::string>{"chunked.mp3", "", "", "1 KB", " ", "00:00:02"}))
        << "no size: no share and no time left";
    // At zero speed the speed cell shows 0 KB and time left a space, while half the bytes give
    // 50.00%.
    EXPECT_EQ(row(4), (std::vector<std::string>{"stalled.mp3", "9.5MB", "50.00%", "0 KB", " ", "00:00:02"}));
    // The task with neither size nor bytes gains no elapsed time from the ticks.
    EXPECT_EQ(row(5), (std::vector<std::string>{"waiting.mp3", "", "", " ", "", "00:00:00"}));
    EXPECT_EQ(tasks()[0].已下大小, 4567000);

    // Hiding stops the timer, so a further tick leaves the elapsed time at two seconds.
    info().hide();
    loop.advance(1000);
    EXPECT_EQ(info().时钟更新进度.interval(), 0u) << "hidden, the refresh stops";
    EXPECT_EQ(row(1)[5], "00:00:02");
}

}  // namespace
}  // namespace vd::test
