// libzip lives in a module loaded from beside the program when the first
// package is opened: a program starts without libzip mapped, and without the
// module (or with a file of that name that is no library) an install fails as
// a damaged package does, keeping the old files.
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vd;

enum class Beside { Module, Nothing, NotALibrary };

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
    const fs::path program = fs::path(dir.path()) / "zip_child";
    fs::copy_file(VEDODOR_ZIP_CHILD, program);
    const fs::path module = fs::path(dir.path()) / fs::path(VEDODOR_ZIP_MODULE).filename();
    if (c.beside == Beside::Module) fs::copy_file(VEDODOR_ZIP_MODULE, module);
    if (c.beside == Beside::NotALibrary) test::writeAll(module.string(), "not a shared library");
    const std::string package = dir.file("p.zip"), folder = dir.file("installed");
    test::writeZip(package, {{"readme.txt", "new"}});
    fs::create_directory(folder);
    test::writeAll(folder + "/readme.txt", "old");

    const std::string log = dir.file("child.log");
    const pid_t pid = test::spawnIn({program.string(), package, folder}, dir.path(), {}, log);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::readAll(log);
    EXPECT_EQ(test::readAll(log), c.said);
    EXPECT_EQ(test::readAll(folder + "/readme.txt"), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Beside, ZipModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
