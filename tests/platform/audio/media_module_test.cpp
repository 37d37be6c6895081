// The decoder lives in a module loaded from beside the program on first use:
// a program starts without FFmpeg mapped, and without the module (or with a
// file of that name that is no library) every open simply fails.
#include "tests/support/audio_fixtures.h"
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace vd;

enum class Beside { Module, Nothing, NotALibrary };

struct Case {
    const char* name;
    Beside beside;
    const char* said;  // "<FFmpeg mapped before> <opened> <FFmpeg mapped after>"
};

const Case kCases[] = {
    {"ModuleBesideTheProgram", Beside::Module, "0 1 1\n"},
    {"NoModule", Beside::Nothing, "0 0 0\n"},
    {"AFileThatIsNoLibrary", Beside::NotALibrary, "0 0 0\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct MediaModule : ::testing::TestWithParam<Case> {};

TEST_P(MediaModule, LoadsOnTheFirstOpenFromBesideTheProgramOrTheOpenFails) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    test::writeAll(wav, test::sineWav(440, 0.5));
    const fs::path program = fs::path(dir.path()) / "media_child";
    fs::copy_file(VEDODOR_MEDIA_CHILD, program);
    const fs::path module = fs::path(dir.path()) / fs::path(VEDODOR_MEDIA_MODULE).filename();
    if (c.beside == Beside::Module) fs::copy_file(VEDODOR_MEDIA_MODULE, module);
    if (c.beside == Beside::NotALibrary) test::writeAll(module.string(), "not a shared library");

    const std::string log = dir.file("child.log");
    const pid_t pid = test::spawnIn({program.string(), wav}, dir.path(), {}, log);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::readAll(log);
    EXPECT_EQ(test::readAll(log), c.said);
}

INSTANTIATE_TEST_SUITE_P(Beside, MediaModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
