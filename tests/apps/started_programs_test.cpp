// Every program a test starts ends with the test, however the test leaves:
// through a failed assertion or an exception (its fixtures end them), or
// killed (its own programs die with it; what they started elsewhere carries
// the mark of the test that ran it). The failing test runs as a process of its
// own (started_programs_scenario) and starts a small chain: a program that
// starts another in a session of its own, as the launcher starts the player.
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A process that runs: not one that has ended and waits to be reaped.
bool running(pid_t id) {
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (id <= 0 || !std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

bool endsWithin(pid_t id, std::chrono::milliseconds bound) {
    const auto limit = std::chrono::steady_clock::now() + bound;
    while (running(id) && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(5ms);
    return !running(id);
}

pid_t idIn(const std::string& file) {
    try {
        return static_cast<pid_t>(std::stol(readAll(file)));
    } catch (const std::exception&) {
        return 0;
    }
}

struct Way {
    const char* name;
    const char* how;  // VEDODOR_SCENARIO
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

class StartedPrograms : public ::testing::TestWithParam<Way> {};

TEST_P(StartedPrograms, EndWithTheTestThatStartedThem) {
    const Way& w = GetParam();
    const bool killed = std::string(w.how) == "hang";
    TempDir dir;
    ChildProgram test({VEDODOR_SCENARIO_PROGRAM}, dir.path(),
                      {"VEDODOR_SCENARIO_DIR=" + dir.path(), std::string("VEDODOR_SCENARIO=") + w.how},
                      dir.file("test.log"));
    ASSERT_GT(test.id(), 0);
    test.waitUntil([&] { return fs::exists(dir.file("chain")); }, 60s);
    const pid_t chain = idIn(dir.file("chain")), detached = idIn(dir.file("detached"));
    ASSERT_GT(chain, 0) << test.said();
    ASSERT_GT(detached, 0) << test.said();
    EXPECT_NE(::getsid(detached), ::getsid(chain)) << "started in a session of its own, out of the chain's group";

    if (killed) ::kill(test.id(), SIGKILL);  // no destructor of the test runs
    ASSERT_TRUE(test.waitEnd(60s)) << test.said();
    if (killed) {
        EXPECT_TRUE(test.endedBySignal(SIGKILL)) << test.howItEnded();
        EXPECT_TRUE(endsWithin(chain, 10s)) << "the program the test started dies with it";
        // What that program started in a session of its own is left to the test
        // that ran the killed one: its fixture ends what carries its mark.
        EXPECT_TRUE(running(detached));
        test.end();
    } else {
        EXPECT_TRUE(test.endedWithStatus(1)) << test.howItEnded() << "\n" << test.said();
        EXPECT_NE(test.said().find("a planted failure"), std::string::npos) << test.said();
        // Ended by the failed test's own fixture, before its process was gone.
    }
    EXPECT_FALSE(running(chain));
    EXPECT_FALSE(running(detached));
    EXPECT_TRUE(processesMarked(test.mark()).empty());
}

INSTANTIATE_TEST_SUITE_P(HoweverTheTestLeaves, StartedPrograms,
                         ::testing::Values(Way{"AFailedAssertion", "assert"}, Way{"AnException", "throw"},
                                           Way{"KilledWhileTheyRun", "hang"}),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vd::test
