// The sound device, through SDL. When no device opens, SDL's dummy driver stands
// in: silent, but paced in real time, so positions move and ends are seen.
//
// The device runs only while a stream plays. SDL's audio thread wakes for every
// buffer even while the device is paused, so an output with nothing to play is
// closed after a short stretch of silence, and opened again when a stream starts.
#pragma once

#include "platform/audio/mixer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vd::audio {

class Output {
public:
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // device -1: the default device; 0: no sound (the silent output); n: the n-th device.
    // `driver` names an SDL audio driver, empty for SDL's own choice. Null only when
    // not even the silent output can be had. The device runs until it has been silent a while.
    static std::unique_ptr<Output> open(int device, int rate, const std::string& driver, Mixer& mixer);

    // A stream started: the device runs again, if it had stopped. Any thread; never waits for the device.
    void wake();
    // Whether the device runs now.
    bool running() const { return running_.load(); }

private:
    Output(int rate, Mixer& mixer) : rate_(rate), mixer_(mixer) {}
    static void fill(void* self, std::uint8_t* bytes, int size);
    // Opens the chosen device and starts it; falls back to the silent output. False when neither opens.
    bool start();
    void stop();
    // Runs the device's opening and closing, so that no caller ever waits for them.
    void control();
    void requestStop(std::uint64_t wakes);

    const int rate_;
    Mixer& mixer_;
    std::string driver_;      // SDL's name of the driver in use
    std::string deviceName_;  // empty: the default device
    std::uint32_t device_ = 0;
    std::atomic<bool> running_{false};

    // What the device's thread alone touches.
    std::uint64_t seenWakes_ = 0;
    std::size_t silentFrames_ = 0;

    std::mutex lock_;  // never held while SDL opens or closes the device
    std::condition_variable changed_;
    std::atomic<std::uint64_t> wakes_{0};  // written under lock_
    bool stopRequested_ = false;
    std::uint64_t stopAt_ = 0;  // wakes_ as the silence that asked for the stop began
    bool quit_ = false;
    std::thread controller_;
};

}  // namespace vd::audio
