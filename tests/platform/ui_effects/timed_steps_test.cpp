/*
 * Tests runTimedSteps, which calls a step function on the UI loop once per interval with the
 * step's index. It stops when the count is reached or when a step returns false.
 */
#include "platform/ui/effects/timed_steps.h"

#include "tests/support/headless_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vd;

struct TimedSteps : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
    std::uint64_t start = clock.elapsedMs();
    std::string at(const char* what, int index) {
        return what + std::to_string(index) + "@" + std::to_string(clock.elapsedMs() - start);
    }
};

TEST_F(TimedSteps, StepsRunAnIntervalApartWithTheLoopTurningBetweenThem) {
    std::vector<std::string> seen;
    // Started from a worker: nothing runs there, and nothing before the loop turns.
    std::thread([&] {
        ui::runTimedSteps(4, 40, [&](int index) {
            seen.push_back(at("step", index));
            // Work a step posts (a refresh) runs before the next step.
            loop.post([&, index] { seen.push_back(at("posted", index)); });
            return true;
        });
    }).join();
    // Even when started from a worker, the first step waits for the loop to turn.
    EXPECT_TRUE(seen.empty());
    loop.pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"step0@0", "posted0@0"}));
    // At 39 ms the second step is not yet due; it runs at 40, and the rest follow 40 ms apart.
    loop.advance(39);
    EXPECT_EQ(seen.size(), 2u);
    loop.advance(1000);
    EXPECT_EQ(seen, (std::vector<std::string>{"step0@0", "posted0@0", "step1@40", "posted1@40", "step2@80",
                                              "posted2@80", "step3@120", "posted3@120"}));
}

TEST_F(TimedSteps, AStepThatAnswersFalseEndsTheRun) {
    std::vector<int> ran;
    ui::runTimedSteps(10, 1, [&](int index) {
        ran.push_back(index);
        return index < 2;
    });
    // A count of 0 runs no step, so no index of 100 or more appears.
    ui::runTimedSteps(0, 1, [&](int index) {
        ran.push_back(100 + index);
        return true;
    });
    loop.advance(100);
    // Step 2 answers false, so it still runs but step 3 never does.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
