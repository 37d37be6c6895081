/*
 * Encodes one generated picture with libavcodec. encodePicture opens a PNG or MJPEG encoder and
 * fills one frame from the caller's PixelSource, RGB24 for PNG and full-range YUV 4:2:0 for JPEG.
 * It then sends the frame followed by a flush and returns the first packet's bytes as the whole
 * file. Encoding owns the codec context, frame and packet, so every early return frees whatever
 * was allocated.
 */
#include "devserver/content/picture_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>

namespace vd::devserver {
namespace {

struct Encoding {
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // The FFmpeg free functions accept pointers that are still null, so an Encoding abandoned
    // half-built is released too.
    ~Encoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

void fillRgb(AVFrame* f, const PixelSource& pixel) {
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
            Rgb c = pixel(x, y);
            // Rows start linesize bytes apart, which may be more than 3 * width because of
            // padding.
            std::uint8_t* p = f->data[0] + y * f->linesize[0] + 3 * x;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
}

// Full-range BT.601, as JPEG files carry it; chroma from the top-left pixel of each 2 x 2 block.
void fillYuv(AVFrame* f, const PixelSource& pixel) {
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
            Rgb c = pixel(x, y);
            f->data[0][y * f->linesize[0] + x] = clampByte(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
            // The chroma planes are half the size in each direction, so only pixels with even x
            // and even y write them.
            if (x % 2 || y % 2) continue;
            f->data[1][(y / 2) * f->linesize[1] + x / 2] = clampByte(128 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b);
            f->data[2][(y / 2) * f->linesize[2] + x / 2] = clampByte(128 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b);
        }
}

}  // namespace

std::optional<std::string> encodePicture(int width, int height, const PixelSource& pixel, PictureFormat format) {
    av_log_set_level(AV_LOG_ERROR);
    const bool png = format == PictureFormat::Png;
    const AVCodec* codec = avcodec_find_encoder(png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
    // Pictures narrower or shorter than 2 pixels are refused before anything is allocated.
    if (!codec || width < 2 || height < 2) return std::nullopt;
    Encoding e;
    e.codec = avcodec_alloc_context3(codec);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.codec || !e.frame || !e.packet) return std::nullopt;
    const AVPixelFormat pixels = png ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUVJ420P;
    e.codec->width = width;
    e.codec->height = height;
    e.codec->pix_fmt = pixels;
    e.codec->time_base = AVRational{1, 25};
    if (!png) {
        // A fixed quantiser scale of 4 for every JPEG, in place of rate control.
        e.codec->flags |= AV_CODEC_FLAG_QSCALE;
        e.codec->global_quality = FF_QP2LAMBDA * 4;
    }
    if (avcodec_open2(e.codec, codec, nullptr) < 0) return std::nullopt;
    e.frame->format = pixels;
    e.frame->width = width;
    e.frame->height = height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return std::nullopt;
    if (png) fillRgb(e.frame, pixel);
    else fillYuv(e.frame, pixel);
    e.frame->pts = 0;
    // Sending nullptr puts the encoder into draining, so it hands out the packet for the single
    // frame.
    if (avcodec_send_frame(e.codec, e.frame) < 0 || avcodec_send_frame(e.codec, nullptr) < 0) return std::nullopt;
    if (avcodec_receive_packet(e.codec, e.packet) < 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(e.packet->data), static_cast<std::size_t>(e.packet->size));
}

}  // namespace vd::devserver
