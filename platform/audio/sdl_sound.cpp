// The module's side of the sound device: SDL's calls, with no SDL type crossing into the program.
#include "platform/audio/sdl_sound.h"

#include <SDL.h>

namespace vd::audio::sdl {
namespace {

int audioInit(const char* driver) { return SDL_AudioInit(driver); }
void audioQuit() { SDL_AudioQuit(); }
const char* audioDeviceName(int index) { return SDL_GetAudioDeviceName(index, 0); }
const char* currentAudioDriver() { return SDL_GetCurrentAudioDriver(); }

std::uint32_t openDevice(const char* name, int rate, int frames, void (*fill)(void*, std::uint8_t*, int),
                         void* userdata) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = fill;
    want.userdata = userdata;
    // No changes allowed: SDL converts to whatever the device takes.
    return SDL_OpenAudioDevice(name, 0, &want, nullptr, 0);
}

void resumeDevice(std::uint32_t device) { SDL_PauseAudioDevice(device, 0); }
void closeDevice(std::uint32_t device) { SDL_CloseAudioDevice(device); }
void threadDone() { SDL_TLSCleanup(); }

}  // namespace

SoundCalls calls() {
    return {&audioInit,  &audioQuit,    &audioDeviceName, &currentAudioDriver,
            &openDevice, &resumeDevice, &closeDevice,     &threadDone};
}

}  // namespace vd::audio::sdl
