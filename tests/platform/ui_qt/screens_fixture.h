// What the screenshot tests share: the folder the PNG files go to
// ($VEDODOR_SCREENSHOT_DIR keeps them, else a folder of the test's own), a
// fake clock, and one-shot threads held until the test runs them.
#pragma once

#include "common/fake_clock.h"
#include "common/hooks.h"
#include "platform/ui/qt/screenshot.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/temp_dir.h"

#include <QImage>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::ui::test {

class ScreensFixture : public QtFixture {
protected:
    ScreensFixture() {
        hooks::setSpawner([this](std::function<void()> task) {
            std::lock_guard hold(spawnLock);
            spawned.push_back(std::move(task));
        });
    }
    ~ScreensFixture() override { hooks::setSpawner(nullptr); }

    // Shows the window and writes it to `file` in the folder; the picture as written.
    QImage shoot(Window& window, const std::string& file) {
        window.show();
        settle();
        std::string path = folder + "/" + file;
        EXPECT_TRUE(saveScreenshot(window, path)) << file;
        QImage shot(QString::fromStdString(path), "PNG");
        EXPECT_FALSE(shot.isNull()) << file;
        return shot;
    }
    // Runs the one-shot threads started since the last run, and the ones they
    // start, each on a thread of its own while the UI thread goes on.
    void runSpawned() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard hold(spawnLock);
                if (ran == spawned.size()) return;
                task = spawned[ran++];
            }
            std::atomic<bool> done{false};
            std::thread worker([&] {
                try {
                    task();
                } catch (const hooks::ProcessExit&) {
                }
                done = true;
            });
            EXPECT_TRUE(waitFor([&] { return done.load(); }, 30000));
            worker.join();
            settle();
        }
    }
    // The threads started so far are never run.
    void dropSpawned() {
        std::lock_guard hold(spawnLock);
        ran = spawned.size();
    }

    hooks::FakeClock clock{DateTime{2026, 12, 12, 21, 30, 0}};
    hooks::ScopedClock useClock{clock};
    vd::test::TempDir shots;
    std::string folder = [this] {
        const char* keep = std::getenv("VEDODOR_SCREENSHOT_DIR");
        return std::string(keep && *keep ? keep : shots.path());
    }();
    std::mutex spawnLock;
    std::vector<std::function<void()>> spawned;
    std::size_t ran = 0;
};

}  // namespace vd::ui::test
