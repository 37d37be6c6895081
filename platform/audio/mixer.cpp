#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vd::audio {

void Mixer::add(const std::shared_ptr<Stream>& stream) {
    std::lock_guard guard(lock_);
    // Checked under the lock: a stream closed now is removed after this.
    if (stream->closed()) return;
    std::erase_if(streams_, [](const auto& s) { return s->closed(); });  // lost a race with a free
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

bool Mixer::setMasterVolume(float volume) {
    if (std::isnan(volume) || volume < 0 || volume > 1) return false;
    master_ = volume;
    return true;
}

void Mixer::render(std::int16_t* out, std::size_t frames, int rate) {
    auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard guard(lock_);
        mix_.assign(frames * 2, 0.0f);
        for (const auto& stream : streams_) stream->mixInto(mix_.data(), frames);
        const float master = master_.load();
        for (std::size_t i = 0; i < frames * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix_[i] * master), -32768L, 32767L));
    }
    if (rate <= 0 || frames == 0) return;
    double busy = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double share = 100.0 * busy / (static_cast<double>(frames) / rate);
    cpu_ = static_cast<float>(0.9 * cpu_.load() + 0.1 * share);
}

}  // namespace vd::audio
