// What the movie plays through: one stream, opened by name (a local path or an
// http or https address) and closed when it is destroyed, and the status codes
// it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vd::flash {

namespace status {
inline constexpr std::string_view kBufferEmpty = "NetStream.Buffer.Empty";
inline constexpr std::string_view kBufferFull = "NetStream.Buffer.Full";
inline constexpr std::string_view kBufferFlush = "NetStream.Buffer.Flush";
inline constexpr std::string_view kPlayStart = "NetStream.Play.Start";
inline constexpr std::string_view kPlayStop = "NetStream.Play.Stop";
inline constexpr std::string_view kSeekNotify = "NetStream.Seek.Notify";
inline constexpr std::string_view kStreamNotFound = "NetStream.Play.StreamNotFound";
inline constexpr std::string_view kSeekInvalidTime = "NetStream.Seek.InvalidTime";
}  // namespace status

// Every call may come from any thread, one at a time (the movie serialises them).
class NetStream {
public:
    virtual ~NetStream() = default;

    // Plays from where the stream stands: starts it, or resumes it after a pause.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves to `seconds`; false when the stream cannot go there.
    virtual bool seek(double seconds) = 0;
    // Seconds played from the start of the stream.
    virtual double time() = 0;
    // Length in seconds; negative when the stream does not tell it.
    virtual double duration() = 0;
    virtual std::int64_t bytesLoaded() = 0;
    virtual std::int64_t bytesTotal() = 0;
    // 0 silent .. 1 full.
    virtual void setVolume(double volume) = 0;
    // The buffer and end-of-stream codes raised since the last call, oldest first.
    virtual std::vector<std::string> takeStatus() = 0;
};

// Opens a stream by name, ready to play from its start; null when it cannot be
// found or decoded. May block while a server answers.
using StreamOpener = std::function<std::unique_ptr<NetStream>(const std::string& name)>;

}  // namespace vd::flash
