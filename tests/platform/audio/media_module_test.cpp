// The decoder and the sound output live in a module loaded from beside the
// program on first use: a program starts (its audio engine too) without FFmpeg
// or SDL mapped, and without the module (or with a file of that name that is no
// library) every open simply fails.
#include "tests/support/audio_fixtures.h"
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
    const char* said;    // "<FFmpeg mapped before> <opened> <FFmpeg mapped after>"
    const char* played;  // "<SDL mapped once the engine started> <opened> <played to the end> <SDL mapped at the end>"
};

const Case kCases[] = {
    {"ModuleBesideTheProgram", Beside::Module, "0 1 1\n", "0 1 1 1\n"},
    {"NoModule", Beside::Nothing, "0 0 0\n", "0 0 0 0\n"},
    {"AFileThatIsNoLibrary", Beside::NotALibrary, "0 0 0\n", "0 0 0 0\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct MediaModule : ::testing::TestWithParam<Case> {
    static void placeModule(const test::TempDir& dir, Beside beside) {
        const fs::path module = fs::path(dir.path()) / fs::path(VEDODOR_MEDIA_MODULE).filename();
        if (beside == Beside::Module) fs::copy_file(VEDODOR_MEDIA_MODULE, module);
        if (beside == Beside::NotALibrary) test::writeAll(module.string(), "not a shared library");
    }
    // Runs a child program to its end; what it said.
    static std::string run(const std::vector<std::string>& argv, const test::TempDir& dir,
                           const std::vector<std::string>& env) {
        const std::string log = dir.file("child.log");
        const pid_t pid = test::spawnIn(argv, dir.path(), env, log);
        EXPECT_GT(pid, 0);
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the child failed: " + test::readAll(log);
        return test::readAll(log);
    }
};

TEST_P(MediaModule, LoadsOnTheFirstOpenFromBesideTheProgramOrTheOpenFails) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    test::writeAll(wav, test::sineWav(440, 0.5));
    const fs::path program = fs::path(dir.path()) / "media_child";
    fs::copy_file(VEDODOR_MEDIA_CHILD, program);
    placeModule(dir, c.beside);

    EXPECT_EQ(run({program.string(), wav}, dir, {}), c.said);
}

TEST_P(MediaModule, AStartedEngineLoadsSdlOnlyWithTheFirstStreamOrNothingPlays) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    test::writeAll(wav, test::sineWav(440, 0.3));
    const fs::path program = fs::path(dir.path()) / "sound_child";
    fs::copy_file(VEDODOR_SOUND_CHILD, program);
    placeModule(dir, c.beside);
    EXPECT_EQ(run({program.string(), wav}, dir, {"SDL_AUDIODRIVER=dummy"}), c.played);
}

INSTANTIATE_TEST_SUITE_P(Beside, MediaModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
