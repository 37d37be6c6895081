/*
 * Drives the dialog and desktop functions against a scripted desktop and a headless loop on a fake
 * clock. Each box, question or file dialog takes the next scripted answer in order and is recorded
 * with its kind, text, title, buttons and filter. A box asked from a worker waits in the loop's
 * queue until the UI thread pumps, while one asked on the UI thread is answered at once. Screen
 * size and clipboard come from the same scripted desktop.
 */
#include "platform/ui/desktop.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace vd;

TEST(Dialogs, AWorkersBoxWaitsForTheUiThreadsScriptedAnswer) {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop(clock);
    ui::ScriptedDesktop desktop;
    // Answers are used in the order scripted: the worker's box takes 1, the later question on the
    // UI thread takes 2.
    desktop.answer(1);
    desktop.answer(2);

    std::future<int> fromWorker = std::async(
        std::launch::async, [] { return ui::skinnedMessageBox("无法连接服务器，请检查网络是否正常", 0, "温馨提示"); });
    // Nothing answers until the UI thread runs: the box waits in its queue.
    ASSERT_TRUE(loop.waitForQueued(1));
    // A zero wait that reports timeout shows the worker is still blocked while its box sits
    // queued.
    EXPECT_EQ(fromWorker.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    ASSERT_TRUE(loop.pumpUntil([&] { return desktop.boxes().size() == 1; }));
    EXPECT_EQ(fromWorker.get(), 1);

    // On the UI thread the box is asked at once.
    int chosen = ui::skinnedQuestionBox("是否最小化 VEdodor 畅享无限音乐快感？", "温馨提示：", {"最小化", "关闭"});
    EXPECT_EQ(chosen, 2);

    auto boxes = desktop.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Message);
    EXPECT_EQ(boxes[0].text, "无法连接服务器，请检查网络是否正常");
    EXPECT_EQ(boxes[0].title, "温馨提示");
    EXPECT_EQ(boxes[1].kind, ui::BoxKind::Question);
    EXPECT_EQ(boxes[1].buttons, (std::vector<std::string>{"最小化", "关闭"}));

    // With the script used up, a box is closed without a button.
    EXPECT_EQ(ui::skinnedMessageBox("保存播放列表成功"), 0);
    // Given no title, the box is recorded with the same title string the question box was given.
    EXPECT_EQ(desktop.boxes().back().title, "温馨提示：");
}

TEST(Dialogs, FileDialogsAndTheDesktopServices) {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop(clock);
    ui::ScriptedDesktop desktop;
    desktop.answerPaths({"/music/a.mp3", "/music/b.wav"});
    // An empty path list answers the folder browse below, which then returns an empty string.
    desktop.answerPaths({});
    EXPECT_EQ(ui::openFilesDialog("批量打开音乐文件", "10多种音频文件|*.mp3;*.wav"),
              (std::vector<std::string>{"/music/a.mp3", "/music/b.wav"}));
    EXPECT_EQ(ui::browseForFolder("选择目录"), "");
    EXPECT_EQ(desktop.boxes()[0].filter, "10多种音频文件|*.mp3;*.wav");

    EXPECT_EQ(ui::screenRect(), (ui::Rect{0, 0, 1280, 800}));
    desktop.setScreen({0, 0, 1024, 768});
    EXPECT_EQ(ui::screenRect().width, 1024);

    std::thread([] { ui::setClipboardText("http://127.0.0.1:6875/a.mp3&1,2"); }).join();
    loop.pump();
    EXPECT_EQ(ui::clipboardText(), "http://127.0.0.1:6875/a.mp3&1,2");
}

}  // namespace
