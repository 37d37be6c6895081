// The spectrum of the last 256 samples heard: a Hann-windowed 256-point FFT
// whose 128 magnitudes are bins 0 to 127.
#pragma once

#include <array>

namespace vd::audio {

inline constexpr int kFftSize = 256;
inline constexpr int kFftBins = kFftSize / 2;
using FftSamples = std::array<float, kFftSize>;
using FftValues = std::array<float, kFftBins>;

// Samples from -1 to 1, oldest first. A full-scale sine in the middle of a bin gives
// about 0.5 in that bin.
void fftMagnitudes(const FftSamples& samples, FftValues& values);

}  // namespace vd::audio
