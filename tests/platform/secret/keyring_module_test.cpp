// The keyring's libsecret side lives in a module loaded from beside the program
// when the keyring is first asked (and only where there is a session bus): a
// program starts without libsecret mapped, and without the module (or with a
// file of that name that is no library) the keyring answers as one that is not
// there: nothing saved, nothing kept, no crash.
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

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
    bool bus;          // a session bus address is set (one that no bus answers)
    const char* said;  // "<libsecret mapped before> <reachable> <found> <saved> <libsecret mapped after>"
};

const Case kCases[] = {
    {"ModuleAndABusThatDoesNotAnswer", Beside::Module, true, "0 0 0 0 1\n"},
    {"ModuleWithoutABus", Beside::Module, false, "0 0 0 0 0\n"},
    {"NoModule", Beside::Nothing, true, "0 0 0 0 0\n"},
    {"AFileThatIsNoLibrary", Beside::NotALibrary, true, "0 0 0 0 0\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct KeyringModule : ::testing::TestWithParam<Case> {};

TEST_P(KeyringModule, LoadsWhenFirstAskedFromBesideTheProgramOrTheKeyringIsNotThere) {
    const Case& c = GetParam();
    test::TempDir dir;
    const fs::path program = fs::path(dir.path()) / "keyring_child";
    fs::copy_file(VEDODOR_KEYRING_CHILD, program);
    const fs::path module = fs::path(dir.path()) / fs::path(VEDODOR_SECRET_MODULE).filename();
    if (c.beside == Beside::Module) fs::copy_file(VEDODOR_SECRET_MODULE, module);
    if (c.beside == Beside::NotALibrary) test::writeAll(module.string(), "not a shared library");

    // spawnIn never passes the user's own bus on.
    std::vector<std::string> env;
    if (c.bus) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.file("no-bus"));
    const std::string log = dir.file("child.log");
    const pid_t pid = test::spawnIn({program.string()}, dir.path(), env, log);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::readAll(log);
    EXPECT_EQ(test::readAll(log), c.said);
}

INSTANTIATE_TEST_SUITE_P(Beside, KeyringModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
