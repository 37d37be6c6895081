// What the screenshot tests share: the folder the PNG files go to
// ($VEDODOR_SCREENSHOT_DIR keeps them, else a folder of the test's own), a
// fake clock, and one-shot threads held until the test runs them.
#pragma once

#include "common/hooks.h"
#include "platform/ui/qt/screenshot.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::ui::test {

// The contrast ratio of two colours, as the readability rules count it.
inline double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well the text in an area reads: the contrast of its commonest colour (the
// ground) with the pixel that stands out most from it (the core of a letter).
inline double inkContrast(const QImage& area) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) ++counts[area.pixel(x, y) | 0xFF000000u];
    if (counts.empty()) return 0;
    QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1;
    for (auto& [colour, count] : counts) best = std::max(best, contrast(QColor(ground), QColor(colour)));
    return best;
}

// The rows a list draws as selected in a picture of it: the box around the
// pixels of the skin's selection colour; empty when none is drawn.
inline QRect selectionBox(const QImage& picture) {
    const QRgb mark = QApplication::palette().color(QPalette::Highlight).rgb();
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) | 0xFF000000u) == mark) box |= QRect(x, y, 1, 1);
    return box;
}

// The contrast of the text on the selected row of a list's widget; 0 when no row is drawn selected.
inline double selectedRowContrast(QWidget* list) {
    QImage picture = list->grab().toImage();
    QRect box = selectionBox(picture);
    return box.isEmpty() ? 0 : inkContrast(picture.copy(box));
}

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
                } catch (const hooks::ProcessExit&) {}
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
