// The keyring's libsecret side lives in a module loaded from beside the program
// when the keyring is first asked (and only where there is a session bus): a
// program starts without libsecret mapped, and without the module (or with a
// file of that name that is no library) the keyring answers as one that is not
// there: nothing saved, nothing kept, no crash.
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
    const std::string program = test::placeBesideModule(dir, VEDODOR_KEYRING_CHILD, VEDODOR_SECRET_MODULE, c.beside);
    // spawnIn never passes the user's own bus on.
    std::vector<std::string> env;
    if (c.bus) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.file("no-bus"));
    EXPECT_EQ(test::runToEnd({program}, dir, env), c.said);
}

INSTANTIATE_TEST_SUITE_P(Beside, KeyringModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
