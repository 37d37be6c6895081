#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs the program and gives its exit status, or -1 when it did not end normally.
int exitStatusOf(const char* path) {
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return -2;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessExit, AWorkerBusyWhileTheProgramEndsTouchesNothingExitDestroyed) {
    for (int run = 0; run < 3; ++run) EXPECT_EQ(exitStatusOf(EXIT_WITH_BUSY_WORKER), 0) << "run " << run;
}

}  // namespace
