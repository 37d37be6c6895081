#include "platform/audio/stream.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vd::audio {
namespace {

constexpr std::size_t kMixChunk = 2048;
// What a starting local stream is held back for: a few output buffers.
constexpr std::size_t kStartFrames = 4096;

}  // namespace

Stream::Stream(std::unique_ptr<Decoder> decoder)
    : rate_(decoder->rate()), lengthGuessed_(decoder->lengthGuessed()), network_(decoder->isNetwork()),
      seekable_(decoder->seekable()), id3v1_(decoder->id3v1()), decoder_(std::move(decoder)),
      length_(decoder_->lengthFrames()), ring_(static_cast<std::size_t>(rate_)) {}  // one second ahead

Stream::~Stream() { close(); }

void Stream::close() {
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
        closed_ = true;
        quit_ = true;
    }
    wake_.notify_all();
    filled_.notify_all();
    decoder_->abort();  // a network read in progress gives up
    if (worker_.joinable()) worker_.join();
    decoder_.reset();
}

bool Stream::play(bool restart) {
    std::unique_lock lock(lock_);
    if (closed_) return false;
    std::int64_t at = ended_ && length_ >= 0 ? length_ : base_ + consumed_;
    if (restart && seekable_ && at != 0) requestSeekLocked(0);
    if (ended_) return true;  // nothing is left to play
    state_ = Playing;
    // A network stream stalls until its data comes; holding it back would not help it.
    starting_ = !network_;
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    return true;
}

bool Stream::startedLocked() const {
    return !starting_ || endOfInput_ || (!seekPending_ && ring_.size() >= std::min(kStartFrames, ring_.capacity()));
}

bool Stream::waitStarted(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(lock_);
    return filled_.wait_until(lock, deadline, [&] { return closed_ || state_ != Playing || startedLocked(); });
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
    auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(lock_);
    if (closed_ || state_ != Playing) return false;
    // The last buffer sounds from handedAt_ on, one frame after the other: the
    // window ends at the frame sounding now, so that every frame of the spectrum
    // sees fresh sound, however long the output's buffers are.
    double sounded = std::chrono::duration<double>(now - handedAt_).count() * rate_;
    auto heard = static_cast<std::size_t>(std::clamp(sounded, 0.0, static_cast<double>(handed_)));
    std::size_t end = historyNext_ + history_.size() - (handed_ - heard);
    std::size_t first = end - samples.size();
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = history_[(first + i) % history_.size()];
    return true;
}

bool Stream::mixInto(float* mix, std::size_t frames, std::chrono::steady_clock::time_point at) {
    std::array<std::int16_t, kMixChunk * 2> chunk;
    const float volume = volume_.load();
    for (std::size_t done = 0; done < frames;) {
        std::size_t got = 0;
        bool refill = false;
        {
            std::lock_guard guard(lock_);
            if (closed_ || state_ != Playing) return done > 0;
            // Held back, it plays on without sound and without moving until its first samples are there.
            if (starting_ && !startedLocked()) return true;
            starting_ = false;
            if (done == 0) {
                handedAt_ = at;
                handed_ = 0;
            }
            got = ring_.pop(chunk.data(), std::min(kMixChunk, frames - done));
            consumed_ += static_cast<std::int64_t>(got);
            handed_ = std::min(handed_ + got, history_.size() - static_cast<std::size_t>(kFftSize));
            for (std::size_t i = 0; i < got; ++i) {
                history_[historyNext_] = (chunk[2 * i] + chunk[2 * i + 1]) / 65536.0f;
                historyNext_ = (historyNext_ + 1) % history_.size();
            }
            if (ring_.empty() && endOfInput_ && !seekPending_) {
                ended_ = true;
                state_ = Stopped;
                if (lengthGuessed_) length_ = base_ + consumed_;
            }
            // The decoder is woken only once the buffer is half empty: it then decodes
            // half a second at once instead of a few frames after every buffer.
            if (refillWanted_ && ring_.size() <= ring_.capacity() / 2) {
                refillWanted_ = false;
                refill = true;
            }
        }
        if (refill) wake_.notify_one();
        if (got == 0) return true;
        for (std::size_t i = 0; i < got * 2; ++i) mix[done * 2 + i] += chunk[i] * volume;
        done += got;
    }
    return true;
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
            filled_.notify_all();
            if (offset < piece.size()) {
                refillWanted_ = true;
                wake_.wait(lock, [&] { return quit_ || seekPending_ || !refillWanted_; });
                refillWanted_ = false;
            }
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
        if (got == 0 && !seekPending_) {
            endOfInput_ = true;
            filled_.notify_all();
        }
    }
}

}  // namespace vd::audio
