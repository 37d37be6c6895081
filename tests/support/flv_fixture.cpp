#include "tests/support/flv_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <numbers>

namespace vd::test {
namespace {

constexpr int kRate = 44100;
constexpr int kFps = 10;

struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
};

struct FlvWriter {
    AVFormatContext* out = nullptr;
    AVPacket* packet = nullptr;
    Track audio, video;

    ~FlvWriter() {
        for (Track* t : {&audio, &video}) {
            av_frame_free(&t->frame);
            avcodec_free_context(&t->codec);
        }
        av_packet_free(&packet);
        if (out) {
            avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    bool open(Track& t, const AVCodec* codec) {
        t.stream = avformat_new_stream(out, nullptr);
        if (!t.stream) return false;
        if (out->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(t.codec, codec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(t.stream->codecpar, t.codec) < 0) return false;
        t.stream->time_base = t.codec->time_base;
        t.frame = av_frame_alloc();
        return t.frame != nullptr;
    }

    bool send(Track& t, AVFrame* frame) {
        if (avcodec_send_frame(t.codec, frame) < 0) return false;
        for (;;) {
            int r = avcodec_receive_packet(t.codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(packet, t.codec->time_base, t.stream->time_base);
            packet->stream_index = t.stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }
};

}  // namespace

bool writeFlv(const std::string& path, double seconds, double frequency, bool withVideo) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are of no interest here
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    const AVCodec* flv1 = avcodec_find_encoder_by_name("flv");
    if (!aac || (withVideo && !flv1)) return false;
    FlvWriter w;
    if (avformat_alloc_output_context2(&w.out, nullptr, "flv", path.c_str()) < 0) return false;
    w.packet = av_packet_alloc();
    if (!w.packet) return false;

    if (withVideo) {
        w.video.codec = avcodec_alloc_context3(flv1);
        if (!w.video.codec) return false;
        w.video.codec->width = 160;
        w.video.codec->height = 120;
        w.video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        w.video.codec->time_base = AVRational{1, kFps};
        w.video.codec->gop_size = kFps;
        w.video.codec->bit_rate = 64000;
        if (!w.open(w.video, flv1)) return false;
        w.video.frame->format = AV_PIX_FMT_YUV420P;
        w.video.frame->width = 160;
        w.video.frame->height = 120;
        if (av_frame_get_buffer(w.video.frame, 0) < 0) return false;
    }

    w.audio.codec = avcodec_alloc_context3(aac);
    if (!w.audio.codec) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    w.audio.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    w.audio.codec->sample_rate = kRate;
    av_channel_layout_copy(&w.audio.codec->ch_layout, &stereo);
    w.audio.codec->bit_rate = 128000;
    w.audio.codec->time_base = AVRational{1, kRate};
    if (!w.open(w.audio, aac)) return false;
    const int frameSize = w.audio.codec->frame_size > 0 ? w.audio.codec->frame_size : 1024;
    w.audio.frame->format = AV_SAMPLE_FMT_FLTP;
    w.audio.frame->sample_rate = kRate;
    w.audio.frame->nb_samples = frameSize;
    av_channel_layout_copy(&w.audio.frame->ch_layout, &stereo);
    if (av_frame_get_buffer(w.audio.frame, 0) < 0) return false;

    if (avio_open(&w.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(w.out, nullptr) < 0) return false;

    const auto total = static_cast<std::int64_t>(std::llround(seconds * kRate));
    std::int64_t pictures = 0;
    for (std::int64_t at = 0; at < total; at += frameSize) {
        // The pictures due by now first, so the muxer gets both in time order.
        while (withVideo && pictures * kRate <= at * kFps) {
            if (av_frame_make_writable(w.video.frame) < 0) return false;
            AVFrame* f = w.video.frame;
            for (int y = 0; y < f->height; ++y)
                for (int x = 0; x < f->width; ++x)
                    f->data[0][y * f->linesize[0] + x] = static_cast<std::uint8_t>(x + y + 8 * pictures);
            for (int p = 1; p <= 2; ++p)
                for (int y = 0; y < f->height / 2; ++y)
                    for (int x = 0; x < f->width / 2; ++x) f->data[p][y * f->linesize[p] + x] = 128;
            f->pts = pictures++;
            if (!w.send(w.video, f)) return false;
        }
        if (av_frame_make_writable(w.audio.frame) < 0) return false;
        for (int i = 0; i < frameSize; ++i) {
            std::int64_t n = at + i;
            // Whole frames only: the last one is padded with silence.
            float s = n < total ? static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * n / kRate)) : 0;
            reinterpret_cast<float*>(w.audio.frame->data[0])[i] = s;
            reinterpret_cast<float*>(w.audio.frame->data[1])[i] = s;
        }
        w.audio.frame->pts = at;
        if (!w.send(w.audio, w.audio.frame)) return false;
    }
    if (withVideo && !w.send(w.video, nullptr)) return false;
    if (!w.send(w.audio, nullptr)) return false;
    return av_write_trailer(w.out) >= 0;
}

}  // namespace vd::test
