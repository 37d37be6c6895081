/*
 * Exports the module's FFmpeg and SDL functions, stamped with this build's version and struct size
 * so a mismatched module can be refused.
 */
#include "platform/audio/ffmpeg_media.h"
#include "platform/audio/sdl_sound.h"

extern "C" __attribute__((visibility("default"))) const vd::audio::MediaModule* vedodor_media_module() {
    using namespace vd::audio;
    static const MediaModule module{kMediaModuleVersion, sizeof(MediaModule),    &ffmpeg::open,
                                    &ffmpeg::openUrl,    &ffmpeg::fftMagnitudes, sdl::calls()};
    return &module;
}
