/*
 * Makes test audio: a hand-built 16-bit WAV, and FFmpeg encodings of generated stereo signals
 * produced by one shared routine, encodeSamples. That routine finds the encoder and container,
 * sets up the encoder and muxer, and converts float frames to the encoder's sample format. It then
 * sends whole frames, flushes the encoder and writes the trailer. Encoding owns every FFmpeg
 * object, so each early false return still frees them. Helpers read back the left channel, measure
 * one frequency's strength, and poll a condition with a deadline.
 */
#include "tests/support/audio_fixtures.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace vd::test {
namespace {

// Low byte first; for example 0x1234 with bytes 2 appends 0x34 then 0x12, and bits beyond `bytes`
// are dropped.
void putLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Everything one encoding run holds, released in one place.
struct Encoding {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    // The av_*_free calls take pointer-to-pointer and accept null, so a partly built run is
    // released too; pb is closed only for formats that own a file, the same condition under which
    // it is opened.
    ~Encoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        if (out) {
            if (!(out->oformat->flags & AVFMT_NOFILE)) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
    // Sends a frame, or nullptr to flush, then pulls packets until the encoder wants more input
    // (EAGAIN) or is drained (EOF). Timestamps go from the codec's 1/rate base to the stream's,
    // which the muxer may have changed in write_header.
    bool drain(AVFrame* input) {
        if (avcodec_send_frame(codec, input) < 0) return false;
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }
};

}  // namespace

std::string sineWav(double frequency, double seconds, int rate, int channels, double amplitude) {
    // For example 1.5 s at 44100 Hz gives 66150 frames; stereo makes dataBytes 66150 * 2 * 2 =
    // 264600.
    auto frames = static_cast<std::uint32_t>(std::llround(seconds * rate));
    std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    std::string wav = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    putLe(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLe(wav, 16, 4);
    putLe(wav, 1, 2);  // PCM
    putLe(wav, static_cast<std::uint32_t>(channels), 2);
    putLe(wav, static_cast<std::uint32_t>(rate), 4);
    // Byte rate and block align for 16-bit samples: 44100 Hz stereo gives 176400 and 4.
    putLe(wav, static_cast<std::uint32_t>(rate * channels * 2), 4);
    putLe(wav, static_cast<std::uint32_t>(channels * 2), 2);
    putLe(wav, 16, 2);
    wav += "data";
    putLe(wav, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Amplitude 0.5 gives a peak of lround(16383.5) = 16384.
        auto s = static_cast<std::int16_t>(
            std::lround(32767 * amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
        // The same sample goes to every channel; the cast to unsigned keeps the two's-complement
        // bytes of negative values.
        for (int c = 0; c < channels; ++c) putLe(wav, static_cast<std::uint16_t>(s), 2);
    }
    return wav;
}

namespace {

// Encodes `seconds` of stereo samples from `sample` (frame number, rate) with one
// of FFmpeg's encoders; `quality` >= 0 asks for variable bitrate at that quality.
bool encodeSamples(const std::string& path, const std::string& container, const std::string& encoder, double seconds,
                   int rate, const std::function<float(std::int64_t, int)>& sample, int quality,
                   AVDictionary** muxerOptions) {
    // Both lookups come before any allocation, so an FFmpeg without this encoder or container just
    // returns false.
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    const AVOutputFormat* format = av_guess_format(container.c_str(), nullptr, nullptr);
    if (!codec || !format) return false;
    Encoding e;
    if (avformat_alloc_output_context2(&e.out, format, nullptr, path.c_str()) < 0) return false;
    e.stream = avformat_new_stream(e.out, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    if (!e.stream || !e.codec) return false;

    // The encoder's zero-terminated list decides the rate: the requested rate if listed, otherwise
    // the first entry; a codec with no list takes the request as is.
    int useRate = rate;
    if (codec->supported_samplerates) {
        useRate = codec->supported_samplerates[0];
        for (const int* r = codec->supported_samplerates; *r; ++r)
            if (*r == rate) useRate = rate;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // The first listed sample format; the resampler below converts float input to it.
    e.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    e.codec->sample_rate = useRate;
    av_channel_layout_copy(&e.codec->ch_layout, &stereo);
    e.codec->bit_rate = 128000;
    // Quality mode: QSCALE with global_quality in lambda units, so quality 0 gives FF_QP2LAMBDA *
    // 0.
    if (quality >= 0) {
        e.codec->flags |= AV_CODEC_FLAG_QSCALE;
        e.codec->global_quality = FF_QP2LAMBDA * quality;
    }
    e.codec->time_base = AVRational{1, useRate};
    // Lets encoders marked experimental open.
    e.codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, codec, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) return false;
    e.stream->time_base = e.codec->time_base;
    if (!(e.out->oformat->flags & AVFMT_NOFILE) && avio_open(&e.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(e.out, muxerOptions) < 0) return false;

    // Converts only the sample format; rate and layout are the same on both sides.
    if (swr_alloc_set_opts2(&e.resampler, &stereo, e.codec->sample_fmt, useRate, &stereo, AV_SAMPLE_FMT_FLT, useRate, 0,
                            nullptr) < 0 ||
        swr_init(e.resampler) < 0)
        return false;
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    // Encoders that accept any frame length report 0 and get 1024-sample frames.
    int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    e.frame->nb_samples = frameSize;
    e.frame->format = e.codec->sample_fmt;
    e.frame->sample_rate = useRate;
    av_channel_layout_copy(&e.frame->ch_layout, &stereo);
    if (av_frame_get_buffer(e.frame, 0) < 0) return false;

    // For example 1 s at 44100 Hz with MP3's 1152-sample frames makes 39 frames, 44928 samples,
    // the last 828 of them silence.
    const auto total = static_cast<std::int64_t>(std::llround(seconds * useRate));
    std::vector<float> pcm(static_cast<std::size_t>(frameSize) * 2);
    for (std::int64_t at = 0; at < total; at += frameSize) {
        // Whole frames only: the last one is padded with silence.
        for (int i = 0; i < frameSize; ++i) {
            std::int64_t n = at + i;
            pcm[2 * i] = pcm[2 * i + 1] = n < total ? sample(n, useRate) : 0.0f;
        }
        // The encoder may still hold a reference to the previous frame's buffer, so it is made
        // writable before being refilled.
        if (av_frame_make_writable(e.frame) < 0) return false;
        const auto* in = reinterpret_cast<const std::uint8_t*>(pcm.data());
        if (swr_convert(e.resampler, e.frame->data, frameSize, &in, frameSize) != frameSize) return false;
        // The pts counts samples, matching the 1/rate time base.
        e.frame->pts = at;
        if (!e.drain(e.frame)) return false;
    }
    // A null frame flushes the encoder's delayed packets before the trailer.
    if (!e.drain(nullptr)) return false;
    return av_write_trailer(e.out) >= 0;
}

}  // namespace

bool encodeSine(const std::string& path, const std::string& container, const std::string& encoder, double frequency,
                double seconds, int rate) {
    auto sine = [frequency](std::int64_t n, int r) {
        return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(n) / r));
    };
    return encodeSamples(path, container, encoder, seconds, rate, sine, -1, nullptr);
}

bool encodeVbrMp3WithoutLengthHeader(const std::string& path, double loudSeconds, double seconds) {
    std::uint32_t noise = 12345;
    // The noise state is captured by reference, so each call advances it; the top 24 bits scaled
    // to [0, 1) minus 0.5 give values in [-0.5, 0.5).
    auto loudThenQuiet = [&noise, loudSeconds](std::int64_t n, int rate) {
        if (static_cast<double>(n) >= loudSeconds * rate) return 0.0f;
        noise = noise * 1664525u + 1013904223u;  // white noise takes the most bits
        return static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) - 0.5f;
    };
    AVDictionary* options = nullptr;
    // Muxer options: no Xing header and no ID3v2 tag; quality 0 below selects variable bitrate.
    av_dict_set(&options, "write_xing", "0", 0);
    av_dict_set(&options, "id3v2_version", "0", 0);
    bool ok = encodeSamples(path, "mp3", "libmp3lame", seconds, 44100, loudThenQuiet, 0, &options);
    av_dict_free(&options);
    return ok;
}

bool encodeBeatMp3(const std::string& path, double seconds) {
    // A kick every 0.5 s decays while its pitch falls from 105 Hz toward 45 Hz; hats repeat every
    // 0.125 s; the chord uses ratios 1, 1.25 and 1.5 over a root that changes each second, for
    // example t = 2.3 picks 174.6 Hz.
    auto beat = [](std::int64_t n, int rate) {
        const double t = static_cast<double>(n) / rate;
        const double twoPi = 2 * std::numbers::pi;
        double sinceKick = std::fmod(t, 0.5);
        double kick = std::exp(-sinceKick * 10) * std::sin(twoPi * (45 + 60 * std::exp(-sinceKick * 25)) * sinceKick);
        auto hash = static_cast<std::uint32_t>(n) * 2654435761u;
        hash ^= hash >> 15;
        // The noise depends only on n, so every run is identical; 0..65535 scaled gives [-1, 1).
        double noise = static_cast<double>(hash & 0xFFFF) / 0x8000 - 1.0;
        double hat = noise * std::exp(-std::fmod(t, 0.125) * 40);
        static constexpr double kRoots[] = {220.0, 196.0, 174.6, 246.9};
        double root = kRoots[static_cast<std::int64_t>(t) % 4];
        double swell = 0.6 + 0.4 * std::sin(twoPi * 3 * t);
        double chord =
            swell *
            (std::sin(twoPi * root * t) + std::sin(twoPi * root * 1.25 * t) + std::sin(twoPi * root * 1.5 * t)) / 3;
        // The weights sum to 0.82, bounding the mix within about ±0.82.
        return static_cast<float>(0.45 * kick + 0.12 * hat + 0.25 * chord);
    };
    return encodeSamples(path, "mp3", "libmp3lame", seconds, 44100, beat, -1, nullptr);
}

// Polls every 5 ms; pred is checked before the deadline, so a condition already true returns true
// even with a zero timeout.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Four bytes per stereo frame, of which the first two are the left sample; a trailing partial
// frame is ignored, and bytes 0x00 0x80 give -1.0.
std::vector<double> leftChannel(const std::string& raw) {
    std::vector<double> left;
    for (std::size_t i = 0; i + 4 <= raw.size(); i += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                 (static_cast<std::uint8_t>(raw[i + 1]) << 8)) /
                       32768.0);
    return left;
}

double toneStrength(const std::vector<double>& samples, double frequency) {
    // Goertzel recurrence at a fixed 44100 Hz rate.
    double w = 2 * std::numbers::pi * frequency / 44100, coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double x : samples) {
        double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Scaling by 2/N makes a sine of amplitude A at this frequency report about A; max guards
    // against a tiny negative from rounding.
    return 2 * std::sqrt(std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / samples.size();
}

}  // namespace vd::test
