#include "platform/audio/output.h"

#include <SDL.h>

namespace vd::audio {
namespace {

constexpr const char* kSilentDriver = "dummy";
constexpr Uint16 kBufferFrames = 1024;

}  // namespace

void Output::fill(void* self, std::uint8_t* bytes, int size) {
    auto* output = static_cast<Output*>(self);
    output->mixer_->render(reinterpret_cast<std::int16_t*>(bytes), static_cast<std::size_t>(size) / 4, output->rate_);
}

std::unique_ptr<Output> Output::open(int device, int rate, const std::string& driver, Mixer& mixer) {
    if (rate <= 0 || device < -1) return nullptr;
    auto attempt = [&](const char* driverName, int deviceNumber) -> std::unique_ptr<Output> {
        if (SDL_AudioInit(driverName) != 0) return nullptr;
        const char* deviceName = nullptr;
        if (deviceNumber >= 1 && !(deviceName = SDL_GetAudioDeviceName(deviceNumber - 1, 0))) {
            SDL_AudioQuit();
            return nullptr;
        }
        std::unique_ptr<Output> output(new Output(0, rate, SDL_GetCurrentAudioDriver()));
        output->mixer_ = &mixer;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kBufferFrames;
        want.callback = &Output::fill;
        want.userdata = output.get();
        // No changes allowed: SDL converts to whatever the device takes.
        output->device_ = SDL_OpenAudioDevice(deviceName, 0, &want, nullptr, 0);
        if (output->device_ == 0) {
            SDL_AudioQuit();
            return nullptr;
        }
        SDL_PauseAudioDevice(output->device_, 0);
        return output;
    };
    if (device != 0)
        if (auto output = attempt(driver.empty() ? nullptr : driver.c_str(), device)) return output;
    return attempt(kSilentDriver, -1);
}

Output::~Output() {
    SDL_CloseAudioDevice(device_);  // waits for a fill in progress
    SDL_AudioQuit();
}

}  // namespace vd::audio
