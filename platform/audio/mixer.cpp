/*
 * Holds the streams to mix under one lock and renders each device buffer from them. render sums
 * each stream into a float buffer, applies the master volume, clamps and rounds to 16-bit, then
 * counts the pass and updates a smoothed CPU share. add refuses closed streams, and waitForStarts
 * works on a copy of the list.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vd::audio {

void Mixer::add(const std::shared_ptr<Stream>& stream) {
    std::lock_guard guard(lock_);
    // Checked under the lock: a stream closed now is removed after this.
    if (stream->closed()) return;
    std::erase_if(streams_, [](const auto& s) { return s->closed(); });  // lost a race with a free
    // A stream already listed is not added twice.
    if (std::find(streams_.begin(), streams_.end(), stream) == streams_.end()) streams_.push_back(stream);
}

void Mixer::remove(const Stream* stream) {
    std::lock_guard guard(lock_);
    std::erase_if(streams_, [&](const auto& s) { return s.get() == stream; });
}

void Mixer::clear() {
    std::lock_guard guard(lock_);
    streams_.clear();
}

void Mixer::waitForStarts(std::chrono::steady_clock::time_point deadline) {
    std::vector<std::shared_ptr<Stream>> streams;
    {
        std::lock_guard guard(lock_);
        // A copy, so waitStarted can block without holding the lock that render needs.
        streams = streams_;
    }
    for (const auto& stream : streams) stream->waitStarted(deadline);
}

bool Mixer::setMasterVolume(float volume) {
    // NaN fails every comparison, so it is tested on its own.
    if (std::isnan(volume) || volume < 0 || volume > 1) return false;
    master_ = volume;
    return true;
}

bool Mixer::render(std::int16_t* out, std::size_t frames, int rate) {
    auto start = std::chrono::steady_clock::now();
    bool playing = false;
    {
        std::lock_guard guard(lock_);
        mix_.assign(frames * 2, 0.0f);
        for (const auto& stream : streams_) playing |= stream->mixInto(mix_.data(), frames, start);
        // Clamped, then rounded half away from zero in one pass the compiler vectorises.
        const float master = master_.load();
        for (std::size_t i = 0; i < frames * 2; ++i) {
            float v = std::clamp(mix_[i] * master, -32768.0f, 32767.0f);
            // Truncation after adding ±0.5 rounds half away from zero: 2.5 gives 3 and -2.5 gives
            // -3.
            out[i] = static_cast<std::int16_t>(v + (v < 0 ? -0.5f : 0.5f));
        }
    }
    mixerPasses.pass();
    if (rate <= 0 || frames == 0) return playing;
    double busy = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Busy time as a share of the buffer's duration: 512 frames at 44100 Hz last 11.6 ms, so 1.16
    // ms of mixing gives 10. The result is then smoothed with weight 0.1.
    double share = 100.0 * busy / (static_cast<double>(frames) / rate);
    cpu_ = static_cast<float>(0.9 * cpu_.load() + 0.1 * share);
    return playing;
}

}  // namespace vd::audio
