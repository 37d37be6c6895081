#include "tests/player/playback/fake_audio.h"
#include "tests/player/shell/player_fixture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vd::test {
namespace {

struct ListPlaysTest : PlayerFixture {
    ListPlaysTest() {
        makePlayer({.audio = &audio});
        player->bind();
        ui::setUiWaitReporter([this](const std::string& name) {
            reported.push_back(name);
            throw std::runtime_error("the UI thread waits for " + name);
        });
    }
    ~ListPlaysTest() override {
        ui::setUiWaitReporter(nullptr);
        player.reset();
    }
    FakeAudio audio;
    std::vector<std::string> reported;
};

// A list handler (the catalogue's, say) asks the user to log in while it holds
// listPlayLock; its box waits for the UI thread. A click in the album window in
// the meantime must not make the UI thread wait for that lock.
TEST_F(ListPlaysTest, TheUiThreadHandlesAClickWhileAListHandlerAsksTheUser) {
    AlbumRecord album;
    album.key = "7";
    album.name = "夜店专辑";
    player->state().albumChart.set({album});
    SongRecord song;
    song.f1 = "7";
    song.f3 = "第一首";
    song.f8 = "http://127.0.0.1/1.mp3";
    player->state().albumSongs.set({song});
    auto& list = windows->albumWindow.超级列表框专辑;
    for (int c = 1; c <= 3; ++c) list.addColumn({"列", 50});
    list.addRow({"第一首"});

    std::atomic<bool> holding{false};
    std::atomic<bool> answered{false};
    player->listPlays().post([&] {
        std::lock_guard hold(player->listPlays().listPlayLock);
        holding = true;
        ui::skinnedQuestionBox("请先登录", "温馨提示：", {"确定"});
        answered = true;
    });
    ASSERT_EQ(spawned.size(), 1u);
    std::thread listWorker(spawned[0]);  // the list plays' worker
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    list.clickCell(1, 3);  // returns at once: the row waits its turn in the list plays
    EXPECT_FALSE(answered) << "the question is still waiting for the UI thread";
    EXPECT_TRUE(loop.pumpUntil([&] { return answered.load(); }));
    listWorker.join();

    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(desktop.boxes().size(), 1u);
    EXPECT_EQ(player->transport().currentSong.get().f3, "第一首") << "the row played once the question was answered";
    EXPECT_EQ(windows->mainWindow.透明标签歌标题.text(), "夜店专辑—第一首");
    EXPECT_EQ(spawned.size(), 2u) << "and asked for its debounced start";
}

}  // namespace
}  // namespace vd::test
