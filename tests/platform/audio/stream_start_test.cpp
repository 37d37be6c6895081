// A local stream that is told to play while its first samples are still being
// decoded: play() never waits for them; the stream is held back, silent and
// unmoved, until they are there, and then heard from where it stands.
#include "platform/audio/decoder.h"
#include "platform/audio/stream.h"
#include "tests/support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace vd;

// The bytes of a block of memory, a little at a time; once limited, reads past
// the limit wait until the source is released.
class GatedSource final : public audio::ByteSource {
public:
    explicit GatedSource(std::unique_ptr<audio::ByteSource> inner) : inner_(std::move(inner)) {}
    long read(std::uint8_t* to, long size) override {
        std::unique_lock lock(lock_);
        if (limited_ && left_ == 0) {
            blocked_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !limited_; });
        }
        long most = std::min<long>(size, kPiece);
        if (limited_) most = std::min<long>(most, static_cast<long>(left_));
        long got = inner_->read(to, most);
        if (limited_ && got > 0) left_ -= got;
        return got;
    }
    bool seek(std::int64_t position) override {
        std::lock_guard guard(lock_);
        return inner_->seek(position);
    }
    std::int64_t tell() const override {
        std::lock_guard guard(lock_);
        return inner_->tell();
    }
    std::int64_t size() const override { return inner_->size(); }

    // From here on only `bytes` more are read before reads wait.
    void limit(std::int64_t bytes) {
        std::lock_guard guard(lock_);
        limited_ = true;
        left_ = bytes;
    }
    bool waitUntilBlocked() {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return blocked_; });
    }
    void release() {
        {
            std::lock_guard guard(lock_);
            limited_ = false;
        }
        changed_.notify_all();
    }

private:
    static constexpr long kPiece = 1024;
    std::unique_ptr<audio::ByteSource> inner_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool limited_ = false;
    bool blocked_ = false;
    std::int64_t left_ = 0;
};

TEST(StreamStart, AStartingStreamIsHeldBackUntilItsFirstSamplesAreThere) {
    const std::string wav = test::sineWav(440, 2, 44100, 2, 0.8);
    auto owned = std::make_unique<GatedSource>(audio::ByteSource::memory(wav, 0));
    GatedSource& source = *owned;
    auto decoder = audio::Decoder::open(std::move(owned), "tone.wav", 44100);
    ASSERT_TRUE(decoder);
    audio::Stream stream(std::move(decoder));
    // From half a second in, which the decoder reads afresh (what it read while
    // opening is dropped); a packet or two gets through: fewer frames than a start needs.
    constexpr std::int64_t kFrom = 22050;
    ASSERT_TRUE(stream.seekFrames(kFrom));
    source.limit(8192);
    ASSERT_TRUE(stream.play(false));
    ASSERT_TRUE(source.waitUntilBlocked());

    std::vector<float> mix(2 * 2048, 0.0f);
    auto now = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.waitStarted(now));
    EXPECT_TRUE(stream.mixInto(mix.data(), 2048, now)) << "it plays, held back";
    EXPECT_EQ(stream.positionFrames(), kFrom);
    EXPECT_EQ(std::count(mix.begin(), mix.end(), 0.0f), static_cast<long>(mix.size())) << "nothing of it sounds yet";

    source.release();
    ASSERT_TRUE(stream.waitStarted(now + std::chrono::seconds(10)));
    ASSERT_TRUE(stream.mixInto(mix.data(), 2048, std::chrono::steady_clock::now()));
    EXPECT_EQ(stream.positionFrames(), kFrom + 2048);
    std::vector<double> first = test::leftChannel(wav.substr(44 + kFrom * 4, 2048 * 4));
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR(mix[2 * i] / 32768.0, first[i], 1e-6) << "heard from where it stands, at " << i;
}

}  // namespace
