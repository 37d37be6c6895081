// The audio engine's decoder against plain FFmpeg, in the same run: decoding a
// 60 s MP3 through the engine's decoder (with its conversion to 16-bit stereo)
// against FFmpeg's own read-and-decode loop; goal: a speed ratio of at least 0.9.
// A 5 s MP3 played to its end again and again through the engine on SDL's dummy
// output: the heap in use (mallinfo2) after the first plays and after many more,
// as bytes per play; goal: flat (0 within the allocator's noise).
// What playing costs as a whole is measured by playback_bench.
#include "platform/audio/decoder.h"
#include "platform/audio/engine.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_dir.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const std::string& minuteOfMp3() {
    static vd::test::TempDir dir;
    static const std::string file = [] {
        std::string path = dir.file("minute.mp3");
        if (!vd::test::encodeSine(path, "mp3", "libmp3lame", 440, 60)) path.clear();
        return path;
    }();
    return file;
}

// Packets read and decoded, nothing more: what `ffmpeg -f null` does for audio.
std::int64_t ffmpegDecode(const std::string& file) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return 0;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[index]->codecpar);
    context->pkt_timebase = format->streams[index]->time_base;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t samples = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(context, frame) == 0) samples += frame->nb_samples;
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        receive();
    }
    avcodec_send_packet(context, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return samples;
}

std::int64_t engineDecode(const std::string& file) {
    auto decoder = vd::audio::Decoder::open(vd::audio::ByteSource::file(file, 0), file, 44100);
    if (!decoder) return 0;
    std::vector<std::int16_t> pcm;
    std::int64_t frames = 0;
    for (;;) {
        pcm.clear();
        std::size_t got = decoder->decode(pcm);
        if (got == 0) break;
        frames += static_cast<std::int64_t>(got);
    }
    return frames;
}

void DecodeMinuteOfMp3(benchmark::State& state) {
    const std::string& file = minuteOfMp3();
    if (file.empty()) {
        state.SkipWithError("this FFmpeg has no MP3 encoder");
        return;
    }
    double ffmpegSeconds = 0, engineSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(ffmpegDecode(file));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(engineDecode(file));
        auto t2 = Clock::now();
        ffmpegSeconds += std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ffmpeg_ms"] = 1000 * ffmpegSeconds / state.iterations();
    state.counters["engine_ms"] = 1000 * engineSeconds / state.iterations();
    state.counters["speed_vs_ffmpeg"] = ffmpegSeconds / engineSeconds;  // goal >= 0.9
}

BENCHMARK(DecodeMinuteOfMp3)->Unit(benchmark::kMillisecond)->MinTime(2);

// One play: open, play from 0.3 s before the end, wait for the end, free; on a
// thread of its own, as the player opens every track.
bool playToEndOnce(const std::string& file) {
    namespace audio = vd::audio;
    audio::StreamHandle h = audio::openFile(file);
    if (h == 0) return false;
    audio::setPosition(h, audio::secondsToBytes(h, audio::bytesToSeconds(h, audio::length(h)) - 0.3));
    audio::play(h, false);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (audio::activity(h) != audio::Stopped && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    audio::stop(h);
    return audio::freeStream(h);
}

bool playToEnd(const std::string& file) {
    bool ok = false;
    std::thread([&] { ok = playToEndOnce(file); }).join();
    return ok;
}

void ReplayMp3(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    static vd::test::TempDir dir;
    std::string file = dir.file("five.mp3");
    if (!vd::test::encodeBeatMp3(file, 5) || !vd::audio::startEngine(-1, 44100)) {
        state.SkipWithError("no MP3 encoder or no audio output");
        return;
    }
    constexpr int kWarm = 10, kPlays = 100;
    for (auto _ : state) {
        for (int i = 0; i < kWarm; ++i) playToEnd(file);
        ::malloc_trim(0);
        auto first = static_cast<double>(::mallinfo2().uordblks);
        for (int i = 0; i < kPlays; ++i) playToEnd(file);
        ::malloc_trim(0);
        auto last = static_cast<double>(::mallinfo2().uordblks);
        state.counters["heap_MiB"] = last / (1 << 20);
        state.counters["growth_bytes_per_play"] = (last - first) / kPlays;
    }
    vd::audio::freeEngine();
}

BENCHMARK(ReplayMp3)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
