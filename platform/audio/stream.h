// One open stream: its decoder, the buffer a decoding thread keeps filled, what
// the mixer has taken from it (the play position) and its play state.
#pragma once

#include "platform/audio/audio_types.h"
#include "platform/audio/decoder.h"
#include "platform/audio/fft.h"
#include "platform/audio/sample_ring.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace vd::audio {

class Stream {
public:
    explicit Stream(std::unique_ptr<Decoder> decoder);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Stops the decoding thread and lets go of the decoder; every later call fails.
    void close();
    bool closed() const { return closed_.load(); }

    // Never waits: a local stream is held back from the mix until its first
    // samples are decoded (`started`), so that it is heard from its first buffer.
    bool play(bool restart);
    // Whether the stream has what it needs to sound: a local stream that starts
    // once its first samples are there. Waits for that at most until `deadline`.
    bool waitStarted(std::chrono::steady_clock::time_point deadline);
    bool pause();
    bool stop();
    Activity activity();

    int rate() const { return rate_; }
    // A guessed length becomes the real one when the stream ends.
    std::int64_t lengthFrames();
    // What has been handed to the output; the length once the stream has ended.
    std::int64_t positionFrames();
    bool seekFrames(std::int64_t frame);

    bool setVolume(float volume);
    float volume() const { return volume_.load(); }
    // The samples sounding now, mono, oldest first; false unless playing.
    bool recentSamples(FftSamples& samples);
    const std::string& id3v1() const { return id3v1_; }

    // The mixer: adds what plays next (up to `frames` stereo frames) into `mix`, at
    // the volume; the output starts to sound them at `at`. False when the stream does not play.
    bool mixInto(float* mix, std::size_t frames, std::chrono::steady_clock::time_point at);

private:
    void run();
    void requestSeekLocked(std::int64_t frame);
    bool startedLocked() const;

    const int rate_;
    const bool lengthGuessed_;
    const bool network_;
    const bool seekable_;
    const std::string id3v1_;
    std::unique_ptr<Decoder> decoder_;  // the decoding thread's alone once it runs

    std::mutex lock_;
    std::condition_variable wake_;    // the decoding thread waits on it
    std::condition_variable filled_;  // waitStarted() waits on it for the first samples
    std::int64_t length_;
    std::thread worker_;
    std::atomic<bool> closed_{false};
    bool quit_ = false;
    Activity state_ = Stopped;
    bool ended_ = false;       // everything was played
    bool endOfInput_ = false;  // the decoder has nothing more since the last seek
    bool seekPending_ = false;
    bool refillWanted_ = false;  // the decoding thread waits until the buffer is half empty
    bool starting_ = false;      // a local stream that plays, held back until its first samples are there
    std::int64_t seekTarget_ = 0;
    std::int64_t base_ = 0;      // position of the first frame after the last seek
    std::int64_t consumed_ = 0;  // frames handed out since then
    SampleRing ring_;
    // What was handed out last, mono, for the spectrum: more than one output buffer,
    // since a buffer sounds for a while after it was handed out.
    std::array<float, 4096> history_{};
    std::size_t historyNext_ = 0;
    std::chrono::steady_clock::time_point handedAt_;  // when the last buffer began to sound
    std::size_t handed_ = 0;                          // its frames
    std::atomic<float> volume_{1.0f};
};

}  // namespace vd::audio
