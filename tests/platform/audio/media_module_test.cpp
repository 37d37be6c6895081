// The decoder and the sound output live in a module loaded from beside the
// program on first use: a program starts (its audio engine too) without FFmpeg
// or SDL mapped, and without the module (or with a file of that name that is no
// library) every open simply fails.
#include "tests/support/audio_fixtures.h"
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
    const char* said;    // "<FFmpeg mapped before> <opened> <FFmpeg mapped after>"
    const char* played;  // "<SDL mapped once the engine started> <opened> <played to the end> <SDL mapped at the end>"
};

const Case kCases[] = {
    {"ModuleBesideTheProgram", Beside::Module, "0 1 1\n", "0 1 1 1\n"},
    {"NoModule", Beside::Nothing, "0 0 0\n", "0 0 0 0\n"},
    {"AFileThatIsNoLibrary", Beside::NotALibrary, "0 0 0\n", "0 0 0 0\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct MediaModule : ::testing::TestWithParam<Case> {};

TEST_P(MediaModule, LoadsOnTheFirstOpenFromBesideTheProgramOrTheOpenFails) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    test::writeAll(wav, test::sineWav(440, 0.5));
    const std::string program = test::placeBesideModule(dir, VEDODOR_MEDIA_CHILD, VEDODOR_MEDIA_MODULE, c.beside);
    EXPECT_EQ(test::runToEnd({program, wav}, dir), c.said);
}

TEST_P(MediaModule, AStartedEngineLoadsSdlOnlyWithTheFirstStreamOrNothingPlays) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    test::writeAll(wav, test::sineWav(440, 0.3));
    const std::string program = test::placeBesideModule(dir, VEDODOR_SOUND_CHILD, VEDODOR_MEDIA_MODULE, c.beside);
    EXPECT_EQ(test::runToEnd({program, wav}, dir, {"SDL_AUDIODRIVER=dummy"}), c.played);
}

INSTANTIATE_TEST_SUITE_P(Beside, MediaModule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
