/*
 * Tests the fade that lowers a window's alpha step by step on the loop's fake clock and then hides
 * it. A recording view stores alpha, visibility and elapsed time at each refresh, so every step
 * can be compared against a computed list. Further tests check that any outside change to alpha or
 * visibility, or the window being destroyed or deleted, stops the fade.
 */
#include "platform/ui/effects/fade.h"

#include "platform/ui/window.h"
#include "tests/support/headless_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace vd;

// What a view was shown at each refresh, and when.
struct Seen {
    int alpha;
    bool visible;
    std::uint64_t at;
    bool operator==(const Seen&) const = default;
};

class RecordingWindowView final : public ui::WindowView {
public:
    RecordingWindowView(ui::Window& window, hooks::FakeClock& clock)
        : window_(window), clock_(clock), start_(clock.elapsedMs()) {}
    void refresh() override { seen.push_back({window_.alpha(), window_.visible(), clock_.elapsedMs() - start_}); }
    void controlAdded(ui::Control&) override {}
    std::vector<Seen> seen;

private:
    ui::Window& window_;
    hooks::FakeClock& clock_;
    std::uint64_t start_;
};

struct Fade : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};

    // A notice shown at full strength, as a new one arrives.
    std::unique_ptr<ui::Window> shownNotice() {
        auto notice = std::make_unique<ui::Window>(ui::WindowSpec{"公告", {950, 583, 320, 177}});
        notice->setAlpha(255);
        notice->show();
        // Pumping runs the work the show queued, so each test starts from a settled, visible
        // window at full alpha.
        loop.pump();
        return notice;
    }
};

TEST_F(Fade, EveryStepReachesTheViewThenTheWindowHides) {
    auto notice = shownNotice();
    RecordingWindowView view(*notice, clock);
    notice->setView(&view);
    view.seen.clear();

    ui::fadeOutAndHide(*notice);
    // The fade runs on the loop, so right after the call the alpha is still untouched.
    EXPECT_EQ(notice->alpha(), 255) << "the caller never waits for the fade";
    loop.advance(1000);

    std::vector<Seen> expected;
    // Alpha falls by 5 each millisecond from 254 at 0 ms: step 1 is 249 at 1 ms and step 50 is 4
    // at 50 ms.
    for (int i = 1, step = 0; i <= 251; i += 5, ++step) expected.push_back({255 - i, true, std::uint64_t(step)});
    // One step later the window hides, keeping alpha 4.
    expected.push_back({4, false, 51});
    EXPECT_EQ(view.seen, expected);
    notice->setView(nullptr);
}

TEST_F(Fade, AnyoneElsesChangeTakesTheWindowOver) {
    struct Case {
        const char* what;
        std::function<void(ui::Window&)> change;
        int alpha;
        bool visible;
    };
    // Five milliseconds run steps 0 to 5, so alpha is 254 minus 25, which is 229.
    const int faded = 254 - 5 * 5;  // after steps 0 to 5
    const Case cases[] = {
        {"a new notice",
         [](ui::Window& w) {
             w.setAlpha(255);
             w.show();
         },
         255, true},
        {"a new notice from a worker",
         [](ui::Window& w) {
             std::thread([&] {
                 w.setAlpha(255);
                 w.show();
             }).join();
         },
         255, true},
        {"shown again", [](ui::Window& w) { w.show(); }, faded, true},
        {"alpha set", [](ui::Window& w) { w.setAlpha(faded); }, faded, true},
        {"hidden", [](ui::Window& w) { w.hide(); }, faded, false},
    };
    for (const Case& c : cases) {
        auto notice = shownNotice();
        ui::fadeOutAndHide(*notice);
        loop.advance(5);
        ASSERT_EQ(notice->alpha(), faded) << c.what;
        // Even a change that keeps alpha at 229, or only shows an already shown window, stops the
        // fade for good.
        c.change(*notice);
        loop.advance(1000);
        EXPECT_EQ(notice->alpha(), c.alpha) << c.what;
        EXPECT_EQ(notice->visible(), c.visible) << c.what;
    }
}

TEST_F(Fade, AWindowThatGoesEndsTheFade) {
    auto destroyed = shownNotice();
    auto deleted = shownNotice();
    ui::fadeOutAndHide(*destroyed);
    ui::fadeOutAndHide(*deleted);
    loop.advance(3);
    int alpha = destroyed->alpha();
    destroyed->destroy();
    deleted.reset();
    loop.advance(1000);
    // The destroyed window's alpha stays at what 3 ms of steps left it.
    EXPECT_EQ(destroyed->alpha(), alpha);
}

}  // namespace
