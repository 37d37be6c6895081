// libzip lives in a module loaded from beside the program when the first
// package is opened: a program starts without libzip mapped, and without the
// module (or with a file of that name that is no library) an install fails as
// a damaged package does, keeping the old files.
#include "tests/support/module_child.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vd;

using test::Beside;

struct Case {
    const char* name;
    Beside beside;
    const char* said;  // "<libzip mapped before> <result> <libzip mapped after>"
    const char* kept;  // the file the package replaces, afterwards
};

const Case kCases[] = {
    {"ModuleBesideTheProgram", Beside::Module, "0 extracted 1\n", "new"},
    {"NoModule", Beside::Nothing, "0 unreadable 0\n", "old"},
    {"AFileThatIsNoLibrary", Beside::NotALibrary, "0 unreadable 0\n", "old"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct ZipModule : ::testing::TestWithParam<Case> {};

TEST_P(ZipModule, LoadsWithTheFirstPackageFromBesideTheProgramOrTheInstallFails) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string program = test::placeBesideModule(dir, VEDODOR_ZIP_CHILD, VEDODOR_ZIP_MODULE, c.beside);
    const std::string package = dir.file("p.zip"), folder = dir.file("installed");
    test::writeZip(package, {{"readme.txt", "new"}});
    fs::create_directory(folder);
    test::writeAll(folder + "/readme.txt", "old");

    EXPECT_EQ(test::runToEnd({program, package, folder}, dir), c.said);
    EXPECT_EQ(test::readAll(folder + "/readme.txt"), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Beside, ZipModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
