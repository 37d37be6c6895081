/*
 * Decodes audio with FFmpeg into interleaved 16-bit stereo at a fixed output rate, from either a
 * local byte source or a network address. open wraps the source in a custom reader with read and
 * seek callbacks and refuses nested opens, while openUrl lets FFmpeg connect under a protocol
 * whitelist, time-outs and an interrupt callback. Both then call prepare, which picks the best
 * audio stream, opens its decoder and works out the length in output frames. For a seekable local
 * source with no length, or only a bitrate guess, prepare reads the source through to find the
 * length. decode pulls packets into the codec and frames out through a resampler that is rebuilt
 * when the input changes, and seek resets both and sets a discard point so output resumes at the
 * frame asked.
 */
#include "platform/audio/ffmpeg_media.h"

#include "platform/audio/url_policy.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vd::audio::ffmpeg {
namespace {

// The buffer FFmpeg reads a local source through. The destructor frees whatever io->buffer points
// to at the end rather than this allocation.
constexpr int kIoBufferSize = 32 * 1024;
// Decoding errors allowed in a row before decode ends the stream; a good frame resets the count.
constexpr int kMaxFailures = 64;

// Monotonic time, so the open deadline checked by interrupted is not moved by clock changes.
std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only aborted and deadlineNs are atomic: they are what interrupted reads while a blocking FFmpeg
// call runs.
class FfmpegDecoder final : public Decoder {
public:
    int outRate = 44100;
    // Null for network streams, where FFmpeg's own protocol does the reading.
    std::unique_ptr<ByteSource> source;  // local sources only
    AVIOContext* io = nullptr;           // our reader over `source`
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    std::int64_t startTime = 0;
    // In output frames (samples per channel at outRate); -1 when unknown.
    std::int64_t length = -1;
    bool guessedLength = false;  // a server's stream whose length came from its bitrate
    bool network = false;
    bool canSeek = false;
    std::string tag;
    // What the resampler was set up for.
    int inFormat = -1;
    int inRate = 0;
    AVChannelLayout inLayout{};
    bool draining = false;  // the demuxer is done; the decoder is being emptied
    bool finished = false;
    int failures = 0;                // decoding errors in a row
    // In output frames counted from startTime.
    std::int64_t discardUntil = -1;  // after a seek, frames before this one are dropped
    std::atomic<bool> aborted{false};
    std::atomic<std::int64_t> deadlineNs{0};  // steady clock; 0 = none

    // Frees in reverse order of use. Because of AVFMT_FLAG_CUSTOM_IO, closing the input leaves pb
    // open, so the reader and its current buffer are freed here. The free calls accept null, so a
    // decoder that failed halfway through opening is torn down the same way.
    ~FfmpegDecoder() override {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);  // leaves our own reader alone
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        av_channel_layout_uninit(&inLayout);
    }

    // FFmpeg's read callback: 0 bytes from the source means end of data, and a negative count
    // means an I/O error.
    static int readPacket(void* opaque, std::uint8_t* to, int size) {
        long got = static_cast<FfmpegDecoder*>(opaque)->source->read(to, size);
        if (got == 0) return AVERROR_EOF;
        return got < 0 ? AVERROR(EIO) : static_cast<int>(got);
    }

    // FFmpeg's seek callback. AVSEEK_SIZE asks only for the size, and AVSEEK_FORCE is cleared so
    // the whence tests match. For example, SEEK_CUR with offset -100 at position 4096 moves to
    // 3996; an unknown whence or a negative target gives EINVAL.
    static std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
        ByteSource& s = *static_cast<FfmpegDecoder*>(opaque)->source;
        if (whence & AVSEEK_SIZE) return s.size();
        whence &= ~AVSEEK_FORCE;
        std::int64_t target = whence == SEEK_SET   ? offset
                              : whence == SEEK_CUR ? s.tell() + offset
                              : whence == SEEK_END ? s.size() + offset
                                                   : -1;
        return target >= 0 && s.seek(target) ? target : AVERROR(EINVAL);
    }

    // A local source never makes the demuxer open another file or address.
    static int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
        return AVERROR(EPERM);
    }

    // FFmpeg polls this during blocking work, and a nonzero return makes the call give up. It
    // fires on abort, or once a set deadline has passed.
    static int interrupted(void* opaque) {
        auto* d = static_cast<FfmpegDecoder*>(opaque);
        if (d->aborted.load()) return 1;
        std::int64_t deadline = d->deadlineNs.load();
        return deadline != 0 && steadyNowNs() > deadline ? 1 : 0;
    }

    // Finds the audio, opens its decoder and works out the length.
    bool prepare() {
        // Probes packets to fill in the codec parameters; for a network stream, this is bounded by
        // the deadline openUrl sets.
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || !decoder) return false;
        // Other streams are discarded; decode and countLength still filter packets by streamIndex.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (static_cast<int>(i) != streamIndex) format->streams[i]->discard = AVDISCARD_ALL;
        AVStream* stream = format->streams[streamIndex];
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0) return false;
        // Lets the decoder read packet timestamps in the stream's time base, which convertFrame
        // and seek rely on.
        codec->pkt_timebase = stream->time_base;
        if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame) return false;

        timeBase = stream->time_base;
        startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // Lengths are in output frames: a duration of 90000 in a 1/90000 time base at 44100 Hz
        // gives 44100. A network stream whose server gave no size keeps -1, whatever the container
        // says.
        if (network && avio_size(format->pb) <= 0) length = -1;  // the server sent no length
        else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            length = av_rescale_q(stream->duration, timeBase, AVRational{1, outRate});
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            length = av_rescale(format->duration, outRate, AV_TIME_BASE);
        canSeek = format->pb && (format->pb->seekable & AVIO_SEEKABLE_NORMAL);
        // Without a length in the container (a VBR MP3 with no Xing header) FFmpeg
        // guesses one from the bitrate at the start, which may be far off.
        bool guessed = format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
        // Reading through leaves guessedLength false. Unseekable and network sources keep the
        // bitrate guess.
        if (!network && canSeek && (length < 0 || guessed)) return countLength();
        guessedLength = guessed && length >= 0;
        return true;
    }

    // Reads a local source through to the end for its real length, then goes back
    // to the start. The index this builds also makes later seeks exact.
    bool countLength() {
        // The end of the audio stream's last packet, in the stream time base. dts stands in for a
        // missing pts, and only a positive duration is added. For example, a last pts of 441000
        // with duration 1152 in 1/44100 gives 442152 frames at 44100 Hz.
        std::int64_t end = AV_NOPTS_VALUE;
        while (av_read_frame(format, packet) >= 0) {
            std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (packet->stream_index == streamIndex && at != AV_NOPTS_VALUE) {
                at += std::max<std::int64_t>(packet->duration, 0);
                end = end == AV_NOPTS_VALUE ? at : std::max(end, at);
            }
            av_packet_unref(packet);
        }
        // If the seek back fails, opening fails. If no packet had a timestamp, length keeps its
        // earlier value.
        if (av_seek_frame(format, streamIndex, startTime, AVSEEK_FLAG_BACKWARD) < 0) return false;
        if (end != AV_NOPTS_VALUE) length = av_rescale_q(end - startTime, timeBase, AVRational{1, outRate});
        return true;
    }

    // Keeps the resampler while the frame's sample format, rate and layout match. Otherwise it
    // builds one converting to 16-bit stereo at outRate.
    bool configureResampler() {
        AVChannelLayout layout{};
        // An unspecified order gives only a channel count, so the default layout for that count is
        // assumed; for example, 2 gives stereo.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) return false;
        if (resampler && inFormat == frame->format && inRate == frame->sample_rate &&
            av_channel_layout_compare(&inLayout, &layout) == 0) {
            av_channel_layout_uninit(&layout);
            return true;
        }
        swr_free(&resampler);
        av_channel_layout_uninit(&inLayout);
        // Cleared first, so a failed build leaves nothing the reuse test could match.
        inFormat = -1;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (layout.nb_channels <= 0 || frame->sample_rate <= 0 ||
            swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, outRate, &layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            av_channel_layout_uninit(&layout);
            return false;
        }
        inFormat = frame->format;
        inRate = frame->sample_rate;
        // inLayout takes over layout's contents, so layout is not uninitialised here.
        inLayout = layout;
        return true;
    }

    // Runs `input` frames (or the resampler's remainder when null) into out.
    std::size_t resample(const std::uint8_t** input, int frames, std::vector<std::int16_t>& out) {
        // room bounds the output for `frames` of input plus what the resampler holds. It counts
        // frames, so two int16 values each. The vector grows to that bound and is cut back to what
        // swr_convert wrote; an error counts as nothing written.
        int room = swr_get_out_samples(resampler, frames);
        if (room <= 0) return 0;
        std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(room) * 2);
        auto* to = reinterpret_cast<std::uint8_t*>(out.data() + old);
        int got = std::max(swr_convert(resampler, &to, room, input, frames), 0);
        out.resize(old + static_cast<std::size_t>(got) * 2);
        return static_cast<std::size_t>(got);
    }

    // Returns the output frames appended. After a seek, the part of a frame before discardUntil is
    // erased. For example, with discardUntil at 44100, a frame starting at 43000 that gives 1152
    // frames drops 1100 and keeps 52; since 43000 + 1152 reaches 44100, dropping then stops. A
    // frame with no timestamp ends dropping at once.
    std::size_t convertFrame(std::vector<std::int16_t>& out) {
        // Returning 0 makes decode go on to the next frame.
        if (!configureResampler()) return 0;
        std::size_t old = out.size();
        std::size_t got = resample(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples, out);
        if (discardUntil < 0) return got;
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            discardUntil = -1;
            return got;
        }
        std::int64_t first = av_rescale_q(pts - startTime, timeBase, AVRational{1, outRate});
        auto drop =
            static_cast<std::size_t>(std::clamp<std::int64_t>(discardUntil - first, 0, static_cast<std::int64_t>(got)));
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(old),
                  out.begin() + static_cast<std::ptrdiff_t>(old + drop * 2));
        if (first + static_cast<std::int64_t>(got) >= discardUntil) discardUntil = -1;
        return got - drop;
    }

    int rate() const override { return outRate; }
    std::int64_t lengthFrames() const override { return length; }
    bool lengthGuessed() const override { return guessedLength; }
    bool seekable() const override { return canSeek; }
    bool isNetwork() const override { return network; }
    const std::string& id3v1() const override { return tag; }
    void abort() override { aborted = true; }
    std::size_t decode(std::vector<std::int16_t>& out) override;
    bool seek(std::int64_t frame) override;
};

}  // namespace

// Each failure returns null, and the unique_ptr frees what was built so far. On failure,
// avformat_open_input frees the format context itself.
std::unique_ptr<Decoder> open(std::unique_ptr<ByteSource> source, const std::string& nameHint, int rate,
                              std::string id3v1) {
    auto d = std::make_unique<FfmpegDecoder>();
    d->outRate = rate;
    d->source = std::move(source);
    d->tag = std::move(id3v1);
    // Freed here only when no reader takes it over.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) return nullptr;
    d->io = avio_alloc_context(buffer, kIoBufferSize, 0, d.get(), &FfmpegDecoder::readPacket, nullptr,
                               &FfmpegDecoder::seekTo);
    if (!d->io) {
        av_free(buffer);
        return nullptr;
    }
    d->format = avformat_alloc_context();
    if (!d->format) return nullptr;
    d->format->pb = d->io;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Stops the demuxer from opening any further file or address on its own.
    d->format->io_open = &FfmpegDecoder::refuseNestedOpen;
    // nameHint serves only as the name that format probing sees.
    if (avformat_open_input(&d->format, nameHint.c_str(), nullptr, nullptr) < 0) return nullptr;
    if (!d->prepare()) return nullptr;
    return d;
}

std::unique_ptr<Decoder> openUrl(const std::string& url, std::int64_t offset, int rate,
                                 std::chrono::milliseconds timeout) {
    // Runs once per process, even when first calls come at the same time.
    static std::once_flag networkReady;
    std::call_once(networkReady, [] { avformat_network_init(); });

    auto d = std::make_unique<FfmpegDecoder>();
    d->outRate = rate;
    d->network = true;
    d->format = avformat_alloc_context();
    if (!d->format) return nullptr;
    d->format->interrupt_callback = AVIOInterruptCB{&FfmpegDecoder::interrupted, d.get()};
    // Connecting, the header and the first probe must all fit in the time-out.
    d->deadlineNs = steadyNowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kUrlProtocols, 0);
    std::int64_t microseconds = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    av_dict_set_int(&options, "rw_timeout", microseconds, 0);  // every later read
    av_dict_set_int(&options, "timeout", microseconds, 0);     // the connect
    if (offset > 0) av_dict_set_int(&options, "offset", offset, 0);
    int opened = avformat_open_input(&d->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    bool ready = d->prepare();
    // Dropped once the stream is open: later reads are bounded by rw_timeout and still stop on
    // abort.
    d->deadlineNs = 0;
    if (!ready) return nullptr;
    return d;
}

// Returns the output frames appended to out, and 0 only once the stream has finished. Frames are
// taken from the codec first; when the codec wants input, one packet is read and sent, and the
// demuxer's end sends a null packet to start draining.
std::size_t FfmpegDecoder::decode(std::vector<std::int16_t>& out) {
    FfmpegDecoder& d = *this;
    while (!d.finished) {
        int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) {
            d.failures = 0;
            std::size_t got = d.convertFrame(out);
            av_frame_unref(d.frame);
            if (got > 0) return got;
            continue;
        }
        // A damaged frame is skipped; only a run of failures ends the stream.
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF && ++d.failures <= kMaxFailures) continue;
        // Reached on EOF, on the 65th error in a row, or on EAGAIN while draining. Whatever the
        // resampler still holds is then flushed as the last output.
        if (received != AVERROR(EAGAIN) || d.draining) {
            d.finished = true;
            return d.resampler && swr_get_delay(d.resampler, d.outRate) > 0 ? d.resample(nullptr, 0, out) : 0;
        }
        // A read error is treated as the end of the data.
        if (av_read_frame(d.format, d.packet) < 0) {
            d.draining = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        // A damaged packet is skipped; the decoder goes on with the next one.
        if (d.packet->stream_index == d.streamIndex) avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
    return 0;
}

// frame is in output frames and is turned into the stream's time base. For example, 44100 at 44100
// Hz with a 1/1000 time base and startTime 0 gives ts 1000. BACKWARD lands on a keyframe at or
// before that point, and convertFrame drops the frames up to the target.
bool FfmpegDecoder::seek(std::int64_t frame) {
    FfmpegDecoder& d = *this;
    if (!d.canSeek || frame < 0) return false;
    std::int64_t ts = av_rescale_q(frame, AVRational{1, d.outRate}, d.timeBase) + d.startTime;
    bool moved = av_seek_frame(d.format, d.streamIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0;
    // The codec and resampler are reset even when the seek fails, and finished is cleared so an
    // ended stream decodes again. The next frame builds a fresh resampler.
    avcodec_flush_buffers(d.codec);
    swr_free(&d.resampler);  // drops what it still held from before
    d.inFormat = -1;
    d.draining = d.finished = false;
    d.discardUntil = moved ? frame : -1;
    return moved;
}

}  // namespace vd::audio::ffmpeg
