// A downloading process killed at random points and started again goes on
// from its resume state; the file it ends with is the source, byte for byte.
#include "tests/platform/http/engine_fixture.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>

extern char** environ;

namespace vd::test {
namespace {

pid_t startChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The child's exit status; -1 when it had to be killed after `limit`.
int waitForChild(pid_t pid, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KillAndResume, EveryRunGoesOnAndTheFileEndsAsTheSource) {
    TempDir dir;
    DownloadServer server;
    std::string body = patternBytes(3000000, 11);
    server.serve("/big.bin", {.body = body, .bytesPerSecond = 1000000});
    std::vector<std::string> args{VEDODOR_RESUME_CHILD, server.url("/big.bin"), dir.file("big.bin"), dir.file("state")};

    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> killAfterBytes(20000, 300000);
    for (int round = 0; round < 20 && !std::filesystem::exists(dir.file("big.bin")); ++round) {
        std::size_t asked = server.requests().size();
        pid_t child = startChild(args);
        ASSERT_GT(child, 0);
        // A slow start (sanitizers, a loaded machine) must not use up the delay:
        // it counts from the child's request. A child that ends first has finished.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool ended = false;
        auto waitWhile = [&](const std::function<bool()>& going) {
            while (going() && std::chrono::steady_clock::now() < limit) {
                if (::waitpid(child, nullptr, WNOHANG) == child) {
                    ended = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        waitWhile([&] { return server.requests().size() == asked; });
        // Killed at a random point of the answer, counted in bytes sent rather than in time.
        const std::size_t killAt = server.bodyBytesSent() + killAfterBytes(random);
        if (!ended) waitWhile([&] { return server.bodyBytesSent() < killAt; });
        if (ended) break;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    pid_t last = startChild(args);
    ASSERT_GT(last, 0);
    ASSERT_EQ(waitForChild(last, std::chrono::seconds(60)), 0);
    EXPECT_TRUE(readAll(dir.file("big.bin")) == body) << "the file differs from its source";
    int resumed = 0;
    for (const std::string& request : server.requests())
        resumed += request.find("\r\nRange: bytes=") != std::string::npos;
    EXPECT_GT(resumed, 5) << "most runs went on from where the last one was killed";
}

}  // namespace
}  // namespace vd::test
