// The download list of a process killed at random moments: each next start
// brings back every task it had made, and the files end as their sources, byte
// for byte, having gone on from where they were rather than from the start.
#include "tests/support/child_program.h"
#include "tests/support/download_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

namespace vd::test {
namespace {

using namespace std::chrono_literals;

std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Where the run stood, for a failure message: the folder's files and the last requests.
std::string standing(const TempDir& dir, const DownloadServer& server) {
    std::ostringstream out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.is_regular_file()) out << entry.path().filename().string() << " " << entry.file_size() << "\n";
    const auto requests = server.requests();
    for (std::size_t i = requests.size() > 4 ? requests.size() - 4 : 0; i < requests.size(); ++i)
        out << requests[i].substr(0, requests[i].find("\r\n\r\n")) << "\n";
    return out.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(ListKill, EveryStartAfterAKillShowsEveryTaskAndTheFilesEndAsTheirSources) {
    TempDir dir;
    DownloadServer server;
    const std::string small = pattern(200000, 1), big = pattern(4000000, 2);
    server.serve("/small.bin", {.body = small, .bytesPerSecond = 400000});
    server.serve("/big.bin", {.body = big, .bytesPerSecond = 1500000});
    const std::string report = dir.file("report.txt"), log = dir.file("child.log");
    const std::vector<std::string> args{VEDODOR_LIST_CHILD, server.url("/small.bin"), server.url("/big.bin"), report};

    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(10, 500);
    const auto overall = std::chrono::steady_clock::now() + 90s;
    int kills = 0;
    bool finished = false;
    for (int round = 0; round < 25 && !finished && std::chrono::steady_clock::now() < overall; ++round) {
        const std::size_t asked = server.requests().size();
        ChildProgram child(args, dir.path(), {}, log);
        ASSERT_GT(child.id(), 0);
        // The delay counts from the child's first request, so that a slow start
        // (sanitizers, a loaded machine) does not use it up.
        child.waitUntil([&] { return server.requests().size() != asked; }, 30s);
        if (!child.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        if (child.ended()) {
            finished = true;
            ASSERT_TRUE(child.endedWithStatusZero()) << child.howItEnded() << "\n" << child.said();
            break;
        }
        child.end();
        ++kills;
    }
    if (!finished) {
        ChildProgram last(args, dir.path(), {}, log);
        ASSERT_GT(last.id(), 0);
        // Beyond the child's own 120 s, so that it says where it stood.
        if (!last.waitEnd(150s)) FAIL() << "the last run did not finish\n" << last.said() << standing(dir, server);
        ASSERT_TRUE(last.endedWithStatusZero()) << last.howItEnded() << "\n" << last.said() << standing(dir, server);
    }

    // Once a run had made the tasks, every later start shows both.
    bool made = false;
    int starts = 0;
    for (const std::string& line : lines(readAll(report))) {
        if (line.starts_with("loaded ")) {
            ++starts;
            if (made) {
                EXPECT_TRUE(line.starts_with("loaded 2 ")) << "start " << starts << ": " << line;
            }
            if (line.starts_with("loaded 2 ")) made = true;
        }
        if (line == "created") made = true;
    }
    EXPECT_GE(starts, kills + 1);
    EXPECT_EQ(lines(readAll(report)).back(), "done");
    EXPECT_TRUE(readAll(dir.file("small.bin")) == small) << "the small file differs from its source";
    EXPECT_TRUE(readAll(dir.file("big.bin")) == big) << "the big file differs from its source";
    EXPECT_FALSE(std::filesystem::exists(dir.file("big.bin.tmp")));

    // Only a start after a kill resumes: a transfer that had bytes went on from them.
    int resumed = 0;
    for (const std::string& request : server.requests())
        resumed +=
            request.find("/big.bin") != std::string::npos && request.find("\r\nRange: bytes=") != std::string::npos;
    RecordProperty("kills", kills);
    RecordProperty("resumed", resumed);
    if (kills > 3) {
        EXPECT_GT(resumed, 0) << "the big file went on from where a killed run left it";
    }
}

}  // namespace
}  // namespace vd::test
