// A test that fails while programs it started still run, run as a process of
// its own by started_programs_test: VEDODOR_SCENARIO says how it leaves
// ("assert", "throw", or "hang" until it is killed), VEDODOR_SCENARIO_DIR where
// it works and leaves the ids of what it started ("chain", "detached").
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FailingTest, LeavesWhileItsProgramsRun) {
    const char* folder = std::getenv("VEDODOR_SCENARIO_DIR");
    const char* how = std::getenv("VEDODOR_SCENARIO");
    ASSERT_TRUE(folder && how) << "run by started_programs_test only";
    const fs::path dir = folder;
    // As the launcher starts the player: a program that starts another in a session of its own.
    // The other says its id once its session is its own.
    ChildProgram chain({"/bin/sh", "-c",
                        "setsid /bin/sh -c 'echo $$ > detached.part && mv detached.part detached && "
                        "exec /bin/sleep 600' & exec /bin/sleep 600"},
                       dir.string(), {}, (dir / "chain.log").string());
    ASSERT_GT(chain.id(), 0);
    chain.waitUntil([&] { return fs::exists(dir / "detached"); }, 30s);
    writeAll((dir / "chain.part").string(), std::to_string(chain.id()));
    fs::rename(dir / "chain.part", dir / "chain");

    if (std::string(how) == "hang") std::this_thread::sleep_for(600s);
    if (std::string(how) == "throw") throw std::runtime_error("a planted failure");
    FAIL() << "a planted failure";
}

}  // namespace
}  // namespace vd::test
