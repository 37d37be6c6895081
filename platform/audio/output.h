// The sound device, through SDL. When no device opens, SDL's dummy driver stands
// in: silent, but paced in real time, so positions move and ends are seen.
//
// The device runs only while a stream plays. SDL's audio thread wakes for every
// buffer even while the device is paused, so an output with nothing to play is
// closed after a short stretch of silence, and opened again when a stream starts.
// SDL comes with the media module: the driver and device are chosen when the
// first stream starts, not at open, so that a program starts without SDL.
#pragma once

#include "platform/audio/media_module.h"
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
    // `driver` names an SDL audio driver, empty for SDL's own choice. Null for a rate or
    // device out of range. Nothing plays until a stream starts; when not even the silent
    // output opens then (or the media module is missing), the output stays stopped.
    static std::unique_ptr<Output> open(int device, int rate, const std::string& driver, Mixer& mixer);

    // A stream started: the device runs again, if it had stopped. Any thread; never waits for the device.
    void wake();
    // Whether the device runs now.
    bool running() const { return running_.load(); }

private:
    Output(int device, int rate, const std::string& driver, Mixer& mixer)
        : deviceIndex_(device), askedDriver_(driver), rate_(rate), mixer_(mixer) {}
    static void fill(void* self, std::uint8_t* bytes, int size);
    // The first start: starts SDL's driver, finds the chosen device and starts it, falling
    // back to the silent output. False when neither opens; the next start tries again.
    bool firstStart();
    // Opens the chosen device and starts it; falls back to the silent output. False when neither opens.
    bool start();
    void stop();
    // Runs the device's opening and closing, so that no caller ever waits for them.
    void control();
    void requestStop(std::uint64_t wakes);

    const int deviceIndex_;          // as given to open
    const std::string askedDriver_;  // as given to open
    const int rate_;
    Mixer& mixer_;
    const SoundCalls* sdl_ = nullptr;  // set by the first start that opened a device
    std::string driver_;               // SDL's name of the driver in use
    std::string deviceName_;           // empty: the default device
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
