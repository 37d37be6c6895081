#include "platform/audio/stream.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vd::audio {
namespace {

constexpr std::size_t kMixChunk = 1024;

}  // namespace

Stream::Stream(std::unique_ptr<Decoder> decoder)
    : rate_(decoder->rate()),
      lengthGuessed_(decoder->lengthGuessed()),
      network_(decoder->isNetwork()),
      seekable_(decoder->seekable()),
      id3v1_(decoder->id3v1()),
      decoder_(std::move(decoder)),
      length_(decoder_->lengthFrames()),
      ring_(static_cast<std::size_t>(rate_)) {}  // one second ahead

Stream::~Stream() { close(); }

void Stream::close() {
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
        closed_ = true;
        quit_ = true;
    }
    wake_.notify_all();
    decoder_->abort();  // a network read in progress gives up
    if (worker_.joinable()) worker_.join();
    decoder_.reset();
}

bool Stream::play(bool restart) {
    std::lock_guard guard(lock_);
    if (closed_) return false;
    std::int64_t at = ended_ && length_ >= 0 ? length_ : base_ + consumed_;
    if (restart && seekable_ && at != 0) requestSeekLocked(0);
    if (ended_) return true;  // nothing is left to play
    state_ = Playing;
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    return true;
}

bool Stream::pause() {
    std::lock_guard guard(lock_);
    if (closed_ || state_ != Playing) return false;
    state_ = Paused;
    return true;
}

bool Stream::stop() {
    std::lock_guard guard(lock_);
    if (closed_) return false;
    state_ = Stopped;
    return true;
}

Activity Stream::activity() {
    std::lock_guard guard(lock_);
    if (closed_) return Stopped;
    if (state_ == Playing && network_ && ring_.empty() && !endOfInput_) return Stalled;
    return state_;
}

std::int64_t Stream::lengthFrames() {
    std::lock_guard guard(lock_);
    return length_;
}

std::int64_t Stream::positionFrames() {
    std::lock_guard guard(lock_);
    if (closed_) return -1;
    // A guess never holds the position back: the stream may well run past it.
    if (length_ < 0 || lengthGuessed_) return base_ + consumed_;
    // Ended means at the end, even when the decoder gave fewer frames than the header promised.
    return ended_ ? length_ : std::min(base_ + consumed_, length_);
}

bool Stream::seekFrames(std::int64_t frame) {
    std::lock_guard guard(lock_);
    if (closed_ || !seekable_ || frame < 0 || (length_ >= 0 && frame > length_)) return false;
    requestSeekLocked(frame);
    return true;
}

void Stream::requestSeekLocked(std::int64_t frame) {
    ring_.clear();
    base_ = frame;
    consumed_ = 0;
    ended_ = false;
    endOfInput_ = false;
    seekPending_ = true;
    seekTarget_ = frame;
    wake_.notify_all();
}

bool Stream::setVolume(float volume) {
    if (closed_ || std::isnan(volume)) return false;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

bool Stream::recentSamples(FftSamples& samples) {
    std::lock_guard guard(lock_);
    if (closed_ || state_ != Playing) return false;
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = history_[(historyNext_ + i) % history_.size()];
    return true;
}

void Stream::mixInto(float* mix, std::size_t frames) {
    std::array<std::int16_t, kMixChunk * 2> chunk;
    const float volume = volume_.load();
    for (std::size_t done = 0; done < frames;) {
        std::size_t got = 0;
        {
            std::lock_guard guard(lock_);
            if (closed_ || state_ != Playing) return;
            got = ring_.pop(chunk.data(), std::min(kMixChunk, frames - done));
            consumed_ += static_cast<std::int64_t>(got);
            for (std::size_t i = 0; i < got; ++i) {
                history_[historyNext_] = (chunk[2 * i] + chunk[2 * i + 1]) / 65536.0f;
                historyNext_ = (historyNext_ + 1) % history_.size();
            }
            if (ring_.empty() && endOfInput_ && !seekPending_) {
                ended_ = true;
                state_ = Stopped;
                if (lengthGuessed_) length_ = base_ + consumed_;
            }
        }
        if (got == 0) return;
        wake_.notify_one();
        for (std::size_t i = 0; i < got * 2; ++i) mix[done * 2 + i] += chunk[i] * volume;
        done += got;
    }
}

void Stream::run() {
    std::vector<std::int16_t> piece;
    std::size_t offset = 0;  // samples of `piece` already in the ring
    std::unique_lock lock(lock_);
    while (!quit_) {
        if (seekPending_) {
            seekPending_ = false;
            std::int64_t target = seekTarget_;
            piece.clear();
            offset = 0;
            lock.unlock();
            decoder_->seek(target);
            lock.lock();
            continue;
        }
        if (offset < piece.size()) {
            offset += ring_.push(piece.data() + offset, (piece.size() - offset) / 2) * 2;
            if (offset < piece.size()) wake_.wait(lock, [&] { return quit_ || seekPending_ || ring_.space() > 0; });
            continue;
        }
        if (endOfInput_) {
            wake_.wait(lock, [&] { return quit_ || seekPending_; });
            continue;
        }
        piece.clear();
        offset = 0;
        lock.unlock();
        std::size_t got = decoder_->decode(piece);
        lock.lock();
        // What was decoded before a seek arrived is dropped at the top of the loop.
        if (got == 0 && !seekPending_) endOfInput_ = true;
    }
}

}  // namespace vd::audio
