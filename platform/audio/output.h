// The sound device, through SDL. When no device opens, SDL's dummy driver stands
// in: silent, but paced in real time, so positions move and ends are seen.
#pragma once

#include "platform/audio/mixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vd::audio {

class Output {
public:
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // device -1: the default device; 0: no sound (the silent output); n: the n-th device.
    // `driver` names an SDL audio driver, empty for SDL's own choice. Null only when
    // not even the silent output can be had.
    static std::unique_ptr<Output> open(int device, int rate, const std::string& driver, Mixer& mixer);

    const std::string& driver() const { return driver_; }

private:
    Output(std::uint32_t device, int rate, std::string driver) : device_(device), rate_(rate), driver_(std::move(driver)) {}
    static void fill(void* self, std::uint8_t* bytes, int size);

    std::uint32_t device_;
    int rate_;
    std::string driver_;
    Mixer* mixer_ = nullptr;
};

}  // namespace vd::audio
