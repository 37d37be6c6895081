// SDL's sound calls, as the media module hands them to the program.
#pragma once

#include "platform/audio/media_module.h"

namespace vd::audio::sdl {

SoundCalls calls();

}  // namespace vd::audio::sdl
