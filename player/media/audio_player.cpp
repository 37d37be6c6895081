/*
 * Wraps the audio:: engine one call at a time and adds only a little of its own: choosing a
 * stream's source, decoding the ID3v1 tag, splitting colours and formatting times. Every position
 * or length value is read in bytes, turned into seconds through the stream's own conversion, and
 * then split into minutes and seconds or written as text by the shared time helpers.
 */
#include "player/media/audio_player.h"

#include "common/gbk.h"
#include "common/time_text.h"

#include <filesystem>

namespace vd {

bool AudioPlayer::init(int device, int frequency) { return audio::startEngine(device, frequency); }

void AudioPlayer::free() { audio::freeEngine(); }

AudioPlayer::Handle AudioPlayer::createStream(const std::string& file, std::string_view memory, const std::string& url,
                                              std::int64_t offset) {
    // When all three sources are empty, the result is handle 0 and the engine is never called.
    if (file.empty() && memory.empty() && url.empty()) return 0;
    std::error_code ignored;
    // The file is tried only if it exists; an error while checking counts as absent. A missing
    // file therefore falls through to the memory block and then the URL, and gives 0 when both of
    // those are empty.
    if (std::filesystem::exists(file, ignored)) return audio::openFile(file, offset);
    if (!memory.empty()) return audio::openMemory(memory, offset);
    if (!url.empty()) return audio::openUrl(url, offset);
    return 0;
}

// Handle 0 fails at once without reaching the engine.
bool AudioPlayer::play(Handle handle, bool restart) { return handle != 0 && audio::play(handle, restart); }
bool AudioPlayer::pause(Handle handle) { return audio::pause(handle); }
bool AudioPlayer::stop(Handle handle) { return audio::stop(handle); }
std::int64_t AudioPlayer::position(Handle handle) { return audio::position(handle); }
bool AudioPlayer::setPosition(Handle handle, std::int64_t bytes) { return audio::setPosition(handle, bytes); }
std::int64_t AudioPlayer::length(Handle handle) { return audio::length(handle); }

// The tag block is cut at its first NUL so the padding is dropped; a block with no NUL is kept
// whole. The bytes are then decoded from GBK.
std::string AudioPlayer::tags(Handle handle) {
    std::string block = audio::id3v1Tag(handle);
    return gbk::toUtf8Lossy(block.substr(0, block.find('\0')));
}

audio::Activity AudioPlayer::isActive(Handle handle) { return audio::activity(handle); }
bool AudioPlayer::freeStream(Handle handle) { return audio::freeStream(handle); }

int AudioPlayer::fftData(Handle handle, std::array<float, kBars>& values) { return audio::fft(handle, values); }

bool AudioPlayer::setMasterVolume(float volume) { return audio::setMasterVolume(volume); }
float AudioPlayer::masterVolume() { return audio::masterVolume(); }
bool AudioPlayer::setVolume(Handle handle, float volume) { return audio::setVolume(handle, volume); }
bool AudioPlayer::volume(Handle handle, float& volume) { return audio::volume(handle, volume); }
double AudioPlayer::bytesToSeconds(Handle handle, std::int64_t bytes) { return audio::bytesToSeconds(handle, bytes); }
std::int64_t AudioPlayer::secondsToBytes(Handle handle, double seconds) {
    return audio::secondsToBytes(handle, seconds);
}

// Uses floor division so that r and g always come out in 0..255. For 0x112233 (1122867): b = 17, g
// = 34, r = 51. For -1: b = -1, g = 255, r = 255.
int AudioPlayer::colourComponent(std::int64_t colour, int part) {
    auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
    std::int64_t b = floorDiv(colour, 65536);
    std::int64_t g = floorDiv(colour - b * 65536, 256);
    std::int64_t r = colour - b * 65536 - g * 256;
    switch (part) {
    case 1: return static_cast<int>(r);
    case 2: return static_cast<int>(g);
    case 3: return static_cast<int>(b);
    default: return 0;
    }
}

float AudioPlayer::cpuUsage() { return audio::cpuUsage(); }

int AudioPlayer::splitSeconds(double seconds, int part) { return vd::splitSeconds(seconds, part); }

// Each of these methods reads the position again, so calling the minutes and seconds methods one
// after the other can mix two readings.
int AudioPlayer::positionMinutes(Handle handle) {
    return splitSeconds(bytesToSeconds(handle, position(handle)), time_part::kMinutes);
}
int AudioPlayer::positionSecondsPart(Handle handle) {
    return splitSeconds(bytesToSeconds(handle, position(handle)), time_part::kSeconds);
}
// One reading of the position for both parts, so the text never mixes two moments.
std::string AudioPlayer::positionText(Handle handle) { return mediaTimeText(bytesToSeconds(handle, position(handle))); }

int AudioPlayer::lengthMinutes(Handle handle) {
    return splitSeconds(bytesToSeconds(handle, length(handle)), time_part::kMinutes);
}
int AudioPlayer::lengthSecondsPart(Handle handle) {
    return splitSeconds(bytesToSeconds(handle, length(handle)), time_part::kSeconds);
}
std::string AudioPlayer::lengthText(Handle handle) { return mediaTimeText(bytesToSeconds(handle, length(handle))); }

}  // namespace vd
