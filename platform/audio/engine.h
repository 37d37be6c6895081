// The audio engine: streams from files, memory and http(s) addresses, decoded,
// mixed and played on the sound device. Streams are named by handles; 0 is none.
// A freed or stale handle is answered like an unknown one (-1, false or 0) and
// never reaches a freed stream, so any thread may ask about any handle at any time.
//
// Positions and lengths count bytes of the decoded output: 16-bit stereo frames
// at the engine's rate (4 bytes a frame).
#pragma once

#include "common/hooks.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/fft.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vd::audio {

// Starts the engine on a device (-1 the default one, 0 no sound, n the n-th) at
// `frequency` Hz. The driver comes from the setting "audio.driver" and is started
// when the first stream plays; when no device opens, a silent output paced in real
// time takes its place. False when already started.
bool startEngine(int device = -1, int frequency = 44100);
// Stops the output and frees every stream. False when the engine was not started.
bool freeEngine();
// Counts the mixer's passes, one for each buffer the device takes.
inline hooks::PassCounter mixerPasses;

// Streams. 0 when the engine is not started or the source cannot be decoded.
// A file or a memory block is read from `offset` to its end; an offset at or
// past the end is refused.
StreamHandle openFile(const std::string& path, std::int64_t offset = 0);
StreamHandle openMemory(std::string_view bytes, std::int64_t offset = 0);
// http and https only. Returns once connected and the header is read, or after the
// setting "audio.network_timeout_ms". The length is unknown (-1) when the server
// sent none, and a guess from the bitrate when the container holds none (a VBR
// MP3 without a Xing header): the stream plays past such a guess, and at its end
// the length becomes the real one. Files and memory blocks always have their real length.
StreamHandle openUrl(const std::string& url, std::int64_t offset = 0);
bool freeStream(StreamHandle handle);

// Play from where the stream stands, or from the start with `restart`.
bool play(StreamHandle handle, bool restart = true);
bool pause(StreamHandle handle);
bool stop(StreamHandle handle);
// Stopped (also ended, and unknown handles), Playing, Stalled (a network stream
// waiting for data) or Paused.
Activity activity(StreamHandle handle);

// -1 when unknown. At the end of a stream its position equals its length, and a
// stream that played to its end reports Stopped.
std::int64_t position(StreamHandle handle);
std::int64_t length(StreamHandle handle);
bool setPosition(StreamHandle handle, std::int64_t bytes);
// -1 for an unknown handle or a negative byte count.
double bytesToSeconds(StreamHandle handle, std::int64_t bytes);
// Whole frames; -1 for an unknown handle or negative seconds.
std::int64_t secondsToBytes(StreamHandle handle, double seconds);

// 0 (silent) to 1 (full); values outside are brought inside.
bool setVolume(StreamHandle handle, float volume);
bool volume(StreamHandle handle, float& volume);

// The spectrum of what the stream sounds now; the bytes it was made of
// (256 frames), or -1 when the stream does not play.
int fft(StreamHandle handle, FftValues& values);

// The ID3v1 block (128 bytes starting "TAG") of a file or memory stream, or empty.
std::string id3v1Tag(StreamHandle handle);

// The engine's own volume over every stream; -1 and false when not started.
bool setMasterVolume(float volume);
float masterVolume();
// Share of one core the mixing takes, in percent.
float cpuUsage();
// Whether the sound device runs: it stops a moment after the last playing stream
// ends, pauses or stops, and starts again when one plays.
bool outputRunning();

// Decoder add-ons are never loaded: every format the player lists is built in,
// and no library found by a file search is ever run. Always false.
bool loadAddOn(const std::string& path);

}  // namespace vd::audio
