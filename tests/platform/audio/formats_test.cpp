// Every format the player lists, made with this FFmpeg's own encoders (MP1, which
// FFmpeg only decodes, by a writer of our own), plays through the engine: right
// length, right sound, to the end.
#include "tests/platform/audio/audio_test_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

using namespace vd;
using test::kBytesPerSecond;

struct Format {
    const char* name;  // as the player lists it
    const char* file;
    const char* container;
    const char* encoder;  // none: layerOneSine makes it
};

// Bits written most significant first.
class BitWriter {
public:
    void put(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back('\0');
            if ((value >> i) & 1u) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (used_ % 8)));
            ++used_;
        }
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
    std::size_t used_ = 0;
};

// An MPEG-1 Layer I stereo file at 44,100 Hz and 128 kbit/s holding a sine. The
// decoder's filter bank makes the sound from 32 subbands of 1378 Hz samples each,
// so a sine in one subband needs no filter bank here: a subband k (odd) covers
// k to k+1 times 689 Hz, mirrored, and a sine of f' Hz in it sounds at
// (k+1) * 689 - f' Hz.
std::string layerOneSine(double frequency, double seconds) {
    constexpr int kRate = 44100, kBitrate = 128000, kSlotsPerFrame = 12 * kBitrate / kRate;  // 34 of 4 bytes, +1 padded
    constexpr double kSubbandRate = kRate / 32.0, kSubbandWidth = kSubbandRate / 2;
    const int band = static_cast<int>(frequency / kSubbandWidth) | 1;  // the odd subband around it
    const double inBand = (band + 1) * kSubbandWidth - frequency;
    constexpr int kBits = 8, kAllocation = kBits - 1;
    constexpr int kScaleIndex = 6;    // a scale factor of 2 * 2^(-6/3) = 0.5
    constexpr double kOfScale = 0.8;  // the sine's peak: 0.4

    std::string file;
    const int frames = static_cast<int>(std::ceil(seconds * kRate / 384));
    int remainder = 0;  // of 12 * bitrate slots over the rate, for the padding
    for (int frame = 0, n = 0; frame < frames; ++frame) {
        remainder += 12 * kBitrate % kRate;
        const bool padded = remainder >= kRate;
        if (padded) remainder -= kRate;
        BitWriter out;
        out.put(0xFFF, 12);
        out.put(1, 1);  // MPEG-1
        out.put(3, 2);  // Layer I
        out.put(1, 1);  // no CRC
        out.put(4, 4);  // 128 kbit/s
        out.put(0, 2);  // 44,100 Hz
        out.put(padded ? 1 : 0, 1);
        out.put(0, 1);  // private
        out.put(0, 2);  // stereo
        out.put(0, 2);  // mode extension
        out.put(0, 4);  // copyright, original, emphasis
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < 2; ++ch) out.put(sb == band ? kAllocation : 0, 4);
        for (int ch = 0; ch < 2; ++ch) out.put(kScaleIndex, 6);
        for (int s = 0; s < 12; ++s, ++n) {
            const double x = kOfScale * std::sin(2 * std::numbers::pi * inBand * n / kSubbandRate);
            // The decoder reads code c as (2c + 2 - 2^bits) / (2^bits - 1) times the scale factor.
            const double levels = (1 << kBits) - 1;
            const auto code = static_cast<std::uint32_t>(
                std::clamp(std::lround((x * levels + levels - 1) / 2), 0L, static_cast<long>(levels) - 1));
            for (int ch = 0; ch < 2; ++ch) out.put(code, kBits);
        }
        std::string& bytes = out.bytes();
        bytes.resize(static_cast<std::size_t>((kSlotsPerFrame + (padded ? 1 : 0)) * 4), '\0');
        file += bytes;
    }
    return file;
}

const Format kFormats[] = {
    {"mp3", "t.mp3", "mp3", "libmp3lame"}, {"mp4", "t.mp4", "mp4", "aac"},
    {"m4a", "t.m4a", "ipod", "aac"},       {"flv", "t.flv", "flv", "libmp3lame"},
    {"wma", "t.wma", "asf", "wmav2"},      {"acc", "t.aac", "adts", "aac"},
    {"ac3", "t.ac3", "ac3", "ac3"},        {"ogg", "t.ogg", "ogg", "libvorbis"},
    {"mp2", "t.mp2", "mp2", "mp2"},        {"mp1", "t.mp1", nullptr, nullptr},
    {"wav", "t.wav", "wav", "pcm_s16le"},  {"aiff", "t.aiff", "aiff", "pcm_s16be"},
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

struct Formats : test::AudioEngineTest, ::testing::WithParamInterface<Format> {};

TEST_P(Formats, ALocalFilePlaysThroughTheEngine) {
    const Format& f = GetParam();
    std::string file = dir.file(f.file);
    if (!f.encoder) test::writeAll(file, layerOneSine(1000, 0.6));
    else if (!test::encodeSine(file, f.container, f.encoder, 1000, 0.6))
        GTEST_SKIP() << "this FFmpeg cannot make " << f.name << " with " << f.encoder;

    auto h = audio::openFile(file);
    ASSERT_NE(h, 0u);
    // Encoders pad to whole frames and some add a lead-in.
    EXPECT_NEAR(audio::bytesToSeconds(h, audio::length(h)), 0.6, 0.15);
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > kBytesPerSecond / 4; }));
    audio::FftValues values{};
    ASSERT_EQ(audio::fft(h, values), 1024);
    EXPECT_NEAR(std::max_element(values.begin(), values.end()) - values.begin(), 6, 1) << "the 1 kHz sine";
    // A seek as the progress bar makes it, to a whole second's byte position.
    ASSERT_TRUE(audio::setPosition(h, audio::secondsToBytes(h, 0.4)));
    EXPECT_GE(audio::position(h), audio::secondsToBytes(h, 0.4));
    ASSERT_TRUE(playsToTheEnd(h));
    EXPECT_EQ(audio::position(h), audio::length(h));
}

INSTANTIATE_TEST_SUITE_P(Listed, Formats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
