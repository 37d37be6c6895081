/*
 * Encodes a stereo sine tone with a named FFmpeg audio encoder into a named container, optionally
 * with a 160 x 120 FLV1 picture track at 10 pictures per second. writeToneFile fills a Writer,
 * whose destructor frees every FFmpeg object on any early return. Writer::open adds a stream and
 * opens its encoder, and Writer::send pushes one frame, or null to drain, and writes out every
 * packet the encoder hands back. pickSampleFormat and pickRate choose the audio layout and rate,
 * putSample stores one value in that layout, and drawPicture paints each numbered picture. The
 * steps run in a fixed order: open the encoders, open the file and write the header, send the
 * interleaved frames, drain both encoders, then write the trailer.
 */
#include "devserver/content/tone_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vd::devserver {
namespace {

// The wanted sample rate; pickRate keeps it only when the encoder accepts it.
constexpr int kRate = 44100;
// Pictures per second, used as the video time base denominator and as gop_size, which gives one
// keyframe each second.
constexpr int kFps = 10;
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// One encoder with its stream and a reusable frame. Each member stays null until it is set up, and
// the destructor relies on that.
struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
};

// Owns the output context, one packet shared by both tracks, and the tracks themselves. Every
// failure in writeToneFile just returns, and this destructor frees whatever had been allocated by
// then.
struct Writer {
    AVFormatContext* out = nullptr;
    AVPacket* packet = nullptr;
    Track audio;
    Track video;

    ~Writer() {
        for (Track* t : {&audio, &video}) {
            av_frame_free(&t->frame);
            avcodec_free_context(&t->codec);
        }
        av_packet_free(&packet);
        if (out) {
            // Only muxers that write through a file handle have one to close, matching the
            // avio_open in writeToneFile.
            if (!(out->oformat->flags & AVFMT_NOFILE)) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    // t.codec must already be allocated and configured. The global-header flag has to be set
    // before avcodec_open2 so that the encoder's setup lands in extradata, which
    // avcodec_parameters_from_context then copies to the stream.
    bool open(Track& t, const AVCodec* codec) {
        t.stream = avformat_new_stream(out, nullptr);
        if (!t.stream) return false;
        if (out->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(t.codec, codec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(t.stream->codecpar, t.codec) < 0) return false;
        // avformat_write_header may still change the stream time base, which is why send rescales
        // each packet.
        t.stream->time_base = t.codec->time_base;
        t.frame = av_frame_alloc();
        return t.frame != nullptr;
    }

    // A null frame starts draining, and the loop then runs until AVERROR_EOF. EAGAIN means the
    // encoder wants more input. Both end the call with success.
    bool send(Track& t, AVFrame* frame) {
        if (avcodec_send_frame(t.codec, frame) < 0) return false;
        for (;;) {
            int r = avcodec_receive_packet(t.codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Packets carry codec time-base stamps (1/rate for audio, 1/10 for video), but the
            // muxer wants the stream's time base.
            av_packet_rescale_ts(packet, t.codec->time_base, t.stream->time_base);
            packet->stream_index = t.stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }
};

// The first of the sample layouts this code writes that the encoder takes.
AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    // An encoder that lists no formats is given interleaved S16. The outer loop sets the
    // preference order, so an encoder listing S16P and FLTP gets FLTP. One listing none of the
    // four gets NONE, and writeToneFile then fails.
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
    for (AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P})
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == wanted) return wanted;
    return AV_SAMPLE_FMT_NONE;
}

// Keeps 44100 when the encoder lists no rates or lists 44100. Otherwise it takes the first entry
// of the zero-terminated list.
int pickRate(const AVCodec* codec) {
    if (!codec->supported_samplerates) return kRate;
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == kRate) return kRate;
    return codec->supported_samplerates[0];
}

// Writes sample i to both channels. Planar formats have one plane per channel (data[c][i]). Packed
// formats interleave the channels in data[0], with channel c of sample i at 2 * i + c. Any format
// other than the three named cases is treated as packed S16, the only other result
// pickSampleFormat returns. The tone's peak of 0.5 becomes S16 16384.
void putSample(AVFrame* f, AVSampleFormat format, int i, float value) {
    const auto s16 = static_cast<std::int16_t>(std::lround(value * 32767));
    for (int c = 0; c < 2; ++c) {
        switch (format) {
        case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(f->data[c])[i] = value; break;
        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->data[0])[2 * i + c] = value; break;
        case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(f->data[c])[i] = s16; break;
        default: reinterpret_cast<std::int16_t*>(f->data[0])[2 * i + c] = s16; break;
        }
    }
}

// The encoder may still hold this buffer from the previous picture, so the frame is made writable
// before drawing.
bool drawPicture(AVFrame* f, std::int64_t number) {
    if (av_frame_make_writable(f) < 0) return false;
    // Luma is a diagonal ramp that shifts by 8 per picture and wraps at 256, so the image moves.
    // For example, pixel (10, 5) of picture 3 gets 10 + 5 + 24 = 39.
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x)
            f->data[0][y * f->linesize[0] + x] = static_cast<std::uint8_t>(x + y + 8 * number);
    // Both chroma planes are half width and half height in YUV420P, and are set to the neutral
    // 128, so the pictures are grey.
    for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < f->height / 2; ++y)
            for (int x = 0; x < f->width / 2; ++x) f->data[p][y * f->linesize[p] + x] = 128;
    // pts counts pictures, which matches the codec time base of 1/kFps.
    f->pts = number;
    return true;
}

}  // namespace

bool writeToneFile(const std::filesystem::path& file, const ToneSpec& spec) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are of no interest here
    const AVCodec* audioCodec = avcodec_find_encoder_by_name(spec.encoder.c_str());
    // The video encoder is always FLV1, whatever the container. withVideo only decides whether a
    // video track is made.
    const AVCodec* videoCodec = spec.withVideo ? avcodec_find_encoder_by_name("flv") : nullptr;
    if (!audioCodec || (spec.withVideo && !videoCodec)) return false;
    Writer w;
    const std::string path = file.string();
    // The muxer is chosen by name, not by the file's extension.
    if (avformat_alloc_output_context2(&w.out, nullptr, spec.container.c_str(), path.c_str()) < 0) return false;
    w.packet = av_packet_alloc();
    if (!w.packet) return false;

    // The video track is created first, so it gets stream index 0 and audio gets index 1.
    if (videoCodec) {
        w.video.codec = avcodec_alloc_context3(videoCodec);
        if (!w.video.codec) return false;
        w.video.codec->width = kWidth;
        w.video.codec->height = kHeight;
        w.video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        w.video.codec->time_base = AVRational{1, kFps};
        w.video.codec->gop_size = kFps;
        w.video.codec->bit_rate = 64000;
        if (!w.open(w.video, videoCodec)) return false;
        w.video.frame->format = AV_PIX_FMT_YUV420P;
        w.video.frame->width = kWidth;
        w.video.frame->height = kHeight;
        if (av_frame_get_buffer(w.video.frame, 0) < 0) return false;
    }

    const AVSampleFormat format = pickSampleFormat(audioCodec);
    const int rate = pickRate(audioCodec);
    if (format == AV_SAMPLE_FMT_NONE) return false;
    w.audio.codec = avcodec_alloc_context3(audioCodec);
    if (!w.audio.codec) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    w.audio.codec->sample_fmt = format;
    w.audio.codec->sample_rate = rate;
    av_channel_layout_copy(&w.audio.codec->ch_layout, &stereo);
    w.audio.codec->bit_rate = 128000;
    w.audio.codec->time_base = AVRational{1, rate};
    if (!w.open(w.audio, audioCodec)) return false;
    // An encoder that takes any frame length reports frame_size 0, and is then fed 1024 samples at
    // a time.
    const int frameSize = w.audio.codec->frame_size > 0 ? w.audio.codec->frame_size : 1024;
    w.audio.frame->format = format;
    w.audio.frame->sample_rate = rate;
    w.audio.frame->nb_samples = frameSize;
    av_channel_layout_copy(&w.audio.frame->ch_layout, &stereo);
    if (av_frame_get_buffer(w.audio.frame, 0) < 0) return false;

    // The file is opened and the header written only after both encoders are open, because the
    // header needs every stream's parameters.
    if (!(w.out->oformat->flags & AVFMT_NOFILE) && avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(w.out, nullptr) < 0) return false;

    // Total sample count, rounded: 3 seconds at 44100 gives 132300.
    const auto total = static_cast<std::int64_t>(std::llround(spec.seconds * rate));
    std::int64_t pictures = 0;
    for (std::int64_t at = 0; at < total; at += frameSize) {
        // The pictures due by now first, so the muxer gets both in time order.
        while (videoCodec && pictures * rate <= at * kFps) {
            if (!drawPicture(w.video.frame, pictures++) || !w.send(w.video, w.video.frame)) return false;
        }
        if (av_frame_make_writable(w.audio.frame) < 0) return false;
        // The real samples left. This is frameSize for every frame except the last: 132300 samples
        // in 1152-sample frames leave 972 for the last one.
        const int count = static_cast<int>(std::min<std::int64_t>(frameSize, total - at));
        // A short last frame where the encoder allows one; otherwise padded with silence.
        w.audio.frame->nb_samples = (audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? count : frameSize;
        for (int i = 0; i < w.audio.frame->nb_samples; ++i) {
            const std::int64_t n = at + i;
            const double s = n < total ? 0.5 * std::sin(2 * std::numbers::pi * spec.frequency * n / rate) : 0;
            putSample(w.audio.frame, format, i, static_cast<float>(s));
        }
        // Audio pts counts samples, matching the 1/rate time base.
        w.audio.frame->pts = at;
        if (!w.send(w.audio, w.audio.frame)) return false;
    }
    // Null frames drain both encoders, so packets held back for lookahead reach the file before
    // the trailer.
    if (videoCodec && !w.send(w.video, nullptr)) return false;
    if (!w.send(w.audio, nullptr)) return false;
    return av_write_trailer(w.out) >= 0;
}

}  // namespace vd::devserver
