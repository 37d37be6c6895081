#include "platform/audio/ffmpeg_media.h"

extern "C" {
#include <libavutil/tx.h>
}

#include <cmath>
#include <numbers>

namespace vd::audio::ffmpeg {
namespace {

// One transform per thread: av_tx contexts are not shared between threads.
struct Transform {
    AVTXContext* context = nullptr;
    av_tx_fn run = nullptr;
    std::array<float, kFftSize> window{};
    Transform() {
        float scale = 1.0f;
        if (av_tx_init(&context, &run, AV_TX_FLOAT_FFT, 0, kFftSize, &scale, 0) < 0) context = nullptr;
        for (int n = 0; n < kFftSize; ++n)
            window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / kFftSize));
    }
    ~Transform() { av_tx_uninit(&context); }
};

}  // namespace

void fftMagnitudes(const FftSamples& samples, FftValues& values) {
    thread_local Transform transform;
    if (!transform.context) {
        values.fill(0);
        return;
    }
    // The transform's vector code wants its buffers aligned.
    alignas(64) std::array<AVComplexFloat, kFftSize> in{};
    alignas(64) std::array<AVComplexFloat, kFftSize> out{};
    for (int n = 0; n < kFftSize; ++n) in[n] = AVComplexFloat{samples[n] * transform.window[n], 0};
    transform.run(transform.context, out.data(), in.data(), sizeof(AVComplexFloat));
    // A sine of amplitude A gives A * N / 4 in its bin through the window.
    for (int k = 0; k < kFftBins; ++k)
        values[k] = 2.0f * std::sqrt(out[k].re * out[k].re + out[k].im * out[k].im) / kFftSize;
}

}  // namespace vd::audio::ffmpeg
