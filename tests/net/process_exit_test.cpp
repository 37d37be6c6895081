#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Runs the program and tells how it ended ("status 0" when by itself with 0);
// one that has not ended within a minute is ended with the test.
std::string howItEnds(const char* path) {
    vd::test::TempDir dir;
    vd::test::ChildProgram child({path}, dir.path(), {}, dir.file("program.log"));
    if (child.id() <= 0) return "not started";
    if (!child.waitEnd(std::chrono::minutes(1))) return "still running; it said:\n" + child.said();
    return child.howItEnded() + (child.endedWithStatusZero() ? "" : "; it said:\n" + child.said());
}

TEST(ProcessExit, AWorkerBusyWhileTheProgramEndsTouchesNothingExitDestroyed) {
    for (int run = 0; run < 3; ++run) EXPECT_EQ(howItEnds(EXIT_WITH_BUSY_WORKER), "status 0") << "run " << run;
}

}  // namespace
