// The FLV player movie: four write-only variables drive one stream ("flvurl"
// opens and plays, "playkz" toggles pause or stops, "playvolume", "playkj"
// seeks) and seven functions report its state ("qbfzt", "qurl", "qbfzsj",
// "qbfsj", "qbfsjwb", "flvbfzt", "huanchong").
//
// The play thread and the UI thread use it at once, so every call holds the
// movie's lock; opening a stream (which may wait for a server) happens outside
// it, and only the caller that asked for the stream waits. Status codes of the
// stream are taken in, in order, at the start of every call.
#pragma once

#include "platform/flash/net_stream.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd::flash {

class FlvPlayerMovie : public std::enable_shared_from_this<FlvPlayerMovie> {
public:
    static std::shared_ptr<FlvPlayerMovie> load(StreamOpener opener);
    ~FlvPlayerMovie();
    FlvPlayerMovie(const FlvPlayerMovie&) = delete;
    FlvPlayerMovie& operator=(const FlvPlayerMovie&) = delete;

    // Writes one of the four variables; any other name is ignored.
    void setVariable(const std::string& name, const std::string& value);
    // The answer of one of the seven functions in the external-call form; nullopt
    // when the movie has no function of that name.
    std::optional<std::string> call(const std::string& function);

private:
    enum class PlayKind {
        Open,       // "flvurl": a new file name
        Replay,     // "play" on a stopped stream: the file name again
        ReRequest,  // "?start=" after a missing stream or an invalid seek
    };
    using ReRequests = std::vector<std::string>;
    // The numbers are what "qbfzt" answers; buffering (3) is never held.
    enum class PlayState : int {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        NotFound = 4,
    };

    explicit FlvPlayerMovie(StreamOpener opener);

    // Opens `name` in place of the current stream. A re-request goes ahead only while
    // `ticket` is still the latest play.
    void play(const std::string& name, PlayKind kind, std::uint64_t ticket = 0);
    // Re-requests run on a thread of their own: whoever raised them does not wait for a server.
    void startReRequests(const ReRequests& names, std::uint64_t ticket);

    void takeStatusLocked(ReRequests& reRequests);
    void onStatusLocked(std::string_view code, ReRequests& reRequests);
    void onMetaDataLocked();
    double streamTimeLocked();
    std::string currentTimeLocked();
    int bufferFillLocked();

    const StreamOpener opener_;
    std::mutex lock_;
    std::unique_ptr<NetStream> stream_;
    std::uint64_t ticket_ = 0;  // counts the plays; a finished open only lands when it is the latest
    // After "NetStream.Play.StreamNotFound" the stream is asked for again only this
    // often more (the setting "flash.max_rerequests") before the state stays NotFound.
    int reRequestsLeft_ = 0;
    double volume_ = 100;
    PlayState playState_ = PlayState::Stopped;
    std::string status_;
    std::string fileName_;
    std::optional<std::string> totalTime_;  // unset until a stream's metadata arrived
};

}  // namespace vd::flash
