/*
 * One process-wide engine behind free functions keyed by StreamHandle. startEngine opens the
 * output over the mixer; the open calls decode at the started rate and adopt the Stream into the
 * handle table; play adds the stream to the mixer and wakes the output; the other calls find the
 * stream by handle and forward to it. lock covers started, rate, output and the adding of streams,
 * while table lookups and mixer calls run without it. Byte positions and lengths are frames times
 * four.
 */
#include "platform/audio/engine.h"

#include "common/settings.h"
#include "platform/audio/byte_source.h"
#include "platform/audio/decoder.h"
#include "platform/audio/handle_table.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace vd::audio {
namespace {

constexpr int kFrameBytes = 4;  // stereo, 16 bits

struct Engine {
    std::mutex lock;  // start, stop and the adding of streams
    bool started = false;
    int rate = 0;
    Mixer mixer;  // lives as long as the process: callers may still hold it while the engine stops
    std::unique_ptr<Output> output;
    HandleTable table;
};

// Never destroyed: threads that are never joined may ask about handles until the very end.
Engine& engine() {
    static Engine* e = new Engine;
    return *e;
}

// 0 stands for not started; the open calls and volume calls use it as their check.
int startedRate() {
    Engine& e = engine();
    std::lock_guard guard(e.lock);
    return e.started ? e.rate : 0;
}

// The Stream is built outside the lock; only the check and the insert take it.
StreamHandle adopt(std::unique_ptr<Decoder> decoder) {
    if (!decoder) return 0;
    auto stream = std::make_shared<Stream>(std::move(decoder));
    Engine& e = engine();
    std::lock_guard guard(e.lock);
    // The engine may have stopped while the source was being opened.
    if (!e.started || stream->rate() != e.rate) return 0;
    return e.table.add(std::move(stream));
}

// Handle 0 never reaches the table.
std::shared_ptr<Stream> find(StreamHandle handle) { return handle == 0 ? nullptr : engine().table.find(handle); }

}  // namespace

bool startEngine(int device, int frequency) {
    Engine& e = engine();
    std::lock_guard guard(e.lock);
    // A second start returns false and leaves the running output untouched.
    if (e.started || frequency <= 0) return false;
    e.output = Output::open(device, frequency, settings::text("audio.driver"), e.mixer);
    if (!e.output) return false;
    e.rate = frequency;
    e.started = true;
    return true;
}

bool freeEngine() {
    Engine& e = engine();
    // Streams are gathered under the lock and closed after it is released.
    std::vector<std::shared_ptr<Stream>> streams;
    {
        std::lock_guard guard(e.lock);
        if (!e.started) return false;
        e.started = false;
        e.output.reset();  // no more mixing from here on
        streams = e.table.removeAll();
        e.mixer.clear();
    }
    for (auto& stream : streams) stream->close();
    return true;
}

// Returns 0 when not started; a file that cannot be opened gives a null source, so Decoder::open
// and adopt give 0.
StreamHandle openFile(const std::string& path, std::int64_t offset) {
    int rate = startedRate();
    if (rate == 0) return 0;
    return adopt(Decoder::open(ByteSource::file(path, offset), path, rate));
}

StreamHandle openMemory(std::string_view bytes, std::int64_t offset) {
    int rate = startedRate();
    if (rate == 0) return 0;
    // An empty name hint leaves the format to be guessed from the bytes.
    return adopt(Decoder::open(ByteSource::memory(bytes, offset), "", rate));
}

StreamHandle openUrl(const std::string& url, std::int64_t offset) {
    int rate = startedRate();
    if (rate == 0) return 0;
    // The time-out is read from the settings on every call.
    auto timeout = std::chrono::milliseconds(settings::integer("audio.network_timeout_ms"));
    return adopt(Decoder::openUrl(url, offset, rate, timeout));
}

bool freeStream(StreamHandle handle) {
    if (handle == 0) return false;
    Engine& e = engine();
    // Taken out of the table first, so no other lookup finds it while it closes and leaves the
    // mixer.
    auto stream = e.table.remove(handle);
    if (!stream) return false;
    stream->close();
    e.mixer.remove(stream.get());
    return true;
}

bool play(StreamHandle handle, bool restart) {
    auto stream = find(handle);
    // A stream that refuses to play is not added to the mixer.
    if (!stream || !stream->play(restart)) return false;
    Engine& e = engine();
    e.mixer.add(stream);  // before the wake, so the output's first buffer has it
    // The lock is needed only for the output, which freeEngine may reset.
    std::lock_guard guard(e.lock);
    if (e.output) e.output->wake();
    return true;
}

bool pause(StreamHandle handle) {
    auto stream = find(handle);
    return stream && stream->pause();
}

bool stop(StreamHandle handle) {
    auto stream = find(handle);
    return stream && stream->stop();
}

Activity activity(StreamHandle handle) {
    auto stream = find(handle);
    return stream ? stream->activity() : Stopped;
}

std::int64_t position(StreamHandle handle) {
    auto stream = find(handle);
    if (!stream) return -1;
    std::int64_t frames = stream->positionFrames();
    // 44100 frames give 176400 bytes.
    return frames < 0 ? -1 : frames * kFrameBytes;
}

std::int64_t length(StreamHandle handle) {
    auto stream = find(handle);
    std::int64_t frames = stream ? stream->lengthFrames() : -1;
    return frames < 0 ? -1 : frames * kFrameBytes;
}

bool setPosition(StreamHandle handle, std::int64_t bytes) {
    auto stream = find(handle);
    // Bytes are rounded down to whole frames: 10 bytes seek to frame 2.
    return stream && bytes >= 0 && stream->seekFrames(bytes / kFrameBytes);
}

double bytesToSeconds(StreamHandle handle, std::int64_t bytes) {
    auto stream = find(handle);
    if (!stream || bytes < 0) return -1;
    // 176400 bytes at 44100 Hz give 1.0 second.
    return static_cast<double>(bytes) / (static_cast<double>(stream->rate()) * kFrameBytes);
}

std::int64_t secondsToBytes(StreamHandle handle, double seconds) {
    auto stream = find(handle);
    // !(seconds >= 0) also rejects NaN; the upper cap keeps the product inside 64 bits.
    if (!stream || !(seconds >= 0) || seconds > 1e9) return -1;
    // The small allowance keeps whole seconds from falling a frame short.
    return static_cast<std::int64_t>(std::floor(seconds * stream->rate() + 1e-6)) * kFrameBytes;
}

bool setVolume(StreamHandle handle, float volume) {
    auto stream = find(handle);
    return stream && stream->setVolume(volume);
}

bool volume(StreamHandle handle, float& volume) {
    auto stream = find(handle);
    if (!stream) return false;
    volume = stream->volume();
    return true;
}

int fft(StreamHandle handle, FftValues& values) {
    auto stream = find(handle);
    FftSamples samples;
    // -1 for an unknown handle or when the stream has no recent samples to give.
    if (!stream || !stream->recentSamples(samples)) return -1;
    fftMagnitudes(samples, values);
    // The count returned is the bytes the FFT window covers, kFftSize frames of four bytes each.
    return kFftSize * kFrameBytes;
}

std::string id3v1Tag(StreamHandle handle) {
    auto stream = find(handle);
    return stream ? stream->id3v1() : std::string();
}

// Refused while the engine is not started.
bool setMasterVolume(float volume) { return startedRate() != 0 && engine().mixer.setMasterVolume(volume); }

// -1 marks an engine that is not started.
float masterVolume() { return startedRate() != 0 ? engine().mixer.masterVolume() : -1.0f; }

// Unlike the volume calls, this does not check whether the engine is started.
float cpuUsage() { return engine().mixer.cpuUsage(); }

bool outputRunning() {
    Engine& e = engine();
    std::lock_guard guard(e.lock);
    return e.output && e.output->running();
}

// Always false, whatever the name.
bool loadAddOn(const std::string&) { return false; }

}  // namespace vd::audio
