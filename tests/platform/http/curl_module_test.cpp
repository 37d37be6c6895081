// libcurl lives in a module loaded from beside the program on first use: a
// program starts (its download engine too) without libcurl mapped, the first
// transfer or page loads it, and without the module (or with a file of that
// name that is no library) every transfer fails to start and every page is
// empty.
#include "tests/support/download_server.h"
#include "tests/support/module_child.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vd;

using test::Beside;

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
        program = test::placeBesideModule(dir, VEDODOR_CURL_CHILD, VEDODOR_CURL_MODULE, GetParam().beside);
    }
    // Runs the child to its end; what it said.
    std::string run(std::vector<std::string> argv) {
        argv.insert(argv.begin(), program);
        return test::runToEnd(argv, dir);
    }

    test::DownloadServer server;
    test::TempDir dir;
    std::string program;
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
