// The control that plays our FLV player movie: it loads the movie by name and
// passes variable writes and external calls to it. Without a movie every write
// does nothing and every call answers empty.
#pragma once

#include "platform/flash/audio_net_stream.h"
#include "platform/flash/flv_player_movie.h"

#include <memory>
#include <mutex>
#include <string>

namespace vd::flash {

// The name the FLV player movie is loaded by. It is built in: no movie file is read.
inline constexpr std::string_view kFlvPlayerMovie = "flvplayer.Swf";

class FlashControl {
public:
    // `opener` plays the movie's streams; by default the audio engine does.
    explicit FlashControl(StreamOpener opener = openAudioStream);

    // The "Movie" member: kFlvPlayerMovie loads the FLV player movie afresh; any other
    // name leaves the control without a movie.
    void setMovie(const std::string& movie);
    std::string movie() const;
    // The "AllowFullScreen" member. Kept only: the video is never shown.
    void setAllowFullScreen(const std::string& allow);
    std::string allowFullScreen() const;

    // "SetVariable": writes a variable of the running movie.
    void setVariable(const std::string& name, const std::string& value);
    // "CallFunction": an external-call request in, the movie's XML answer out; empty when
    // there is no movie, the request is not an invoke or the movie lacks the function.
    std::string callFunction(const std::string& request);

private:
    std::shared_ptr<FlvPlayerMovie> running() const;

    const StreamOpener opener_;
    mutable std::mutex lock_;  // the members below; the movie has a lock of its own
    std::string movieName_;
    std::string allowFullScreen_;
    std::shared_ptr<FlvPlayerMovie> movie_;
};

}  // namespace vd::flash
