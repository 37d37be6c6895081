/*
 * Uses the media module's FFT, or gives all-zero magnitudes when the module is not loaded.
 */
#include "platform/audio/fft.h"

#include "platform/audio/media_module.h"

namespace vd::audio {

void fftMagnitudes(const FftSamples& samples, FftValues& values) {
    if (const MediaModule* media = mediaModule()) media->fftMagnitudes(samples, values);
    else values.fill(0);
}

}  // namespace vd::audio
