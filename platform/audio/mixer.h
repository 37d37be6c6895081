// Adds up every stream that plays into the output: several may sound at once
// while one track takes over from another.
#pragma once

#include "platform/audio/stream.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vd::audio {

class Mixer {
public:
    // A stream that was closed before it got here is left out.
    void add(const std::shared_ptr<Stream>& stream);
    void remove(const Stream* stream);
    void clear();
    // Waits, at most until `deadline`, until no stream is held back for its first
    // samples. Only the output's own thread calls it, before it starts the device.
    void waitForStarts(std::chrono::steady_clock::time_point deadline);

    // The output's thread: the next `frames` stereo 16-bit frames at `rate`.
    // False when no stream plays.
    bool render(std::int16_t* out, std::size_t frames, int rate);

    bool setMasterVolume(float volume);
    float masterVolume() const { return master_.load(); }
    // Share of one core that mixing takes, in percent, smoothed.
    float cpuUsage() const { return cpu_.load(); }

private:
    std::mutex lock_;  // held while mixing, so a removed stream is never touched again
    std::vector<std::shared_ptr<Stream>> streams_;
    std::vector<float> mix_;
    std::atomic<float> master_{1.0f};
    std::atomic<float> cpu_{0.0f};
};

}  // namespace vd::audio
