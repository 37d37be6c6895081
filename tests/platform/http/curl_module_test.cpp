// libcurl lives in a module loaded from beside the program on first use: a
// program starts (its download engine too) without libcurl mapped, the first
// transfer or page loads it, and without the module (or with a file of that
// name that is no library) every transfer fails to start and every page is
// empty.
#include "tests/support/download_server.h"
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vd;

enum class Beside { Module, Nothing, NotALibrary };

struct Case {
    const char* name;
    Beside beside;
    // "<mapped once started> <transfer started> <closing event> <mapped after>"
    const char* downloaded;
    // "<mapped before> <page got> <page got by a request object> <mapped after>"
    const char* fetched;
};

const Case kCases[] = {
    {"ModuleBesideTheProgram", Beside::Module, "0 1 4 1\n", "0 1 1 1\n"},
    {"NoModule", Beside::Nothing, "0 0 8 0\n", "0 0 0 0\n"},
    {"AFileThatIsNoLibrary", Beside::NotALibrary, "0 0 8 0\n", "0 0 0 0\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct CurlModule : ::testing::TestWithParam<Case> {
    void SetUp() override {
        server.serve("/page", {.body = "the page"});
        program = fs::path(dir.path()) / "curl_child";
        fs::copy_file(VEDODOR_CURL_CHILD, program);
        const fs::path module = fs::path(dir.path()) / fs::path(VEDODOR_CURL_MODULE).filename();
        if (GetParam().beside == Beside::Module) fs::copy_file(VEDODOR_CURL_MODULE, module);
        if (GetParam().beside == Beside::NotALibrary) test::writeAll(module.string(), "not a shared library");
    }
    // Runs the child to its end; what it said.
    std::string run(std::vector<std::string> argv) {
        argv.insert(argv.begin(), program.string());
        const std::string log = dir.file("child.log");
        const pid_t pid = test::spawnIn(argv, dir.path(), {}, log);
        EXPECT_GT(pid, 0);
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the child failed: " + test::readAll(log);
        return test::readAll(log);
    }

    test::DownloadServer server;
    test::TempDir dir;
    fs::path program;
};

TEST_P(CurlModule, AStartedEngineLoadsLibcurlOnlyWithTheFirstTransferOrTheTransferFailsToStart) {
    EXPECT_EQ(run({"download", server.url("/page"), dir.file("page.txt")}), GetParam().downloaded);
}

TEST_P(CurlModule, TheFirstPageLoadsLibcurlOrThePageIsEmpty) {
    EXPECT_EQ(run({"get", server.url("/page")}), GetParam().fetched);
}

INSTANTIATE_TEST_SUITE_P(Beside, CurlModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
