/*
 * Drives one NetStream at a time for the FLV player movie. Each variable write and function call
 * takes the lock, applies the stream's pending status codes through onStatusLocked, then acts.
 * Status handling queues re-request names, which start on their own threads after the unlock. play
 * and stop each bump ticket_, so an open whose ticket is no longer the latest is discarded.
 * Replaced streams are destroyed outside the lock.
 */
#include "platform/flash/flv_player_movie.h"

#include "common/hooks.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/time_text.h"
#include "platform/flash/external_call.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vd::flash {
namespace {

// Minutes and seconds, both rounded down.
std::string timeText(double seconds) { return mediaTimeText(std::floor(seconds)); }

constexpr std::string_view kUnknownTotal = "NaN:NaN";

// The setting is clamped into 0..INT_MAX, so a negative value means no re-requests and a huge one
// cannot overflow the int.
int reRequestBudget() {
    return static_cast<int>(std::clamp<long long>(settings::integer("flash.max_rerequests"), 0, INT_MAX));
}

}  // namespace

FlvPlayerMovie::FlvPlayerMovie(StreamOpener opener) : opener_(std::move(opener)) {}
FlvPlayerMovie::~FlvPlayerMovie() = default;

std::shared_ptr<FlvPlayerMovie> FlvPlayerMovie::load(StreamOpener opener) {
    return std::shared_ptr<FlvPlayerMovie>(new FlvPlayerMovie(std::move(opener)));
}

void FlvPlayerMovie::setVariable(const std::string& name, const std::string& value) {
    if (name == "flvurl") {
        play(value, PlayKind::Open);
        return;
    }
    ReRequests reRequests;
    std::uint64_t ticket = 0;
    std::optional<std::string> replay;
    std::unique_ptr<NetStream> closed;
    {
        std::lock_guard guard(lock_);
        // Codes raised since the last call are applied first, so the state this write sees is
        // current.
        takeStatusLocked(reRequests);
        if (name == "playkz") {
            if (value != "play") {
                playState_ = PlayState::Stopped;
                // The stream is moved out here and destroyed by closed.reset() after the lock is
                // released.
                closed = std::move(stream_);
                ++ticket_;  // an open still under way is dropped when it finishes
            } else if (playState_ == PlayState::Playing) {
                if (stream_) stream_->pause();
                playState_ = PlayState::Paused;
            } else if (playState_ == PlayState::Paused) {
                if (stream_) stream_->play();
                playState_ = PlayState::Playing;
            } else if (playState_ == PlayState::Stopped) {
                // Replaying from Stopped opens the file name again, but only after the unlock,
                // since play takes the lock itself.
                replay = fileName_;
            }
        } else if (name == "playvolume") {
            // Kept on a 0..100 scale and divided by 100 for the stream, so 50 becomes 0.5. It is
            // applied again to each stream opened later.
            volume_ = parseNumber(value);
            if (stream_) stream_->setVolume(volume_ / 100);
        } else if (name == "playkj") {
            // A failed seek raises Seek.InvalidTime, which queues a re-request of the file from
            // the current stream time.
            if (stream_)
                onStatusLocked(stream_->seek(parseNumber(value)) ? status::kSeekNotify : status::kSeekInvalidTime,
                               reRequests);
        }
        ticket = ticket_;
    }
    closed.reset();
    startReRequests(reRequests, ticket);
    if (replay) play(*replay, PlayKind::Replay);
}

std::optional<std::string> FlvPlayerMovie::call(const std::string& function) {
    ReRequests reRequests;
    std::uint64_t ticket = 0;
    std::optional<std::string> reply;
    {
        std::lock_guard guard(lock_);
        takeStatusLocked(reRequests);
        ticket = ticket_;
        if (function == "qbfzt") {
            reply = stringReply(std::to_string(static_cast<int>(playState_)));
        } else if (function == "qurl") {
            reply = stringReply(fileName_);
        } else if (function == "qbfzsj") {
            reply = totalTime_ ? stringReply(*totalTime_) : std::string(kUndefinedReply);
        } else if (function == "qbfsj") {
            reply = stringReply(currentTimeLocked());
        } else if (function == "qbfsjwb") {
            // An unset total and the NaN:NaN placeholder both show as 00:00 after the slash.
            bool known = totalTime_ && *totalTime_ != kUnknownTotal;
            reply = stringReply(currentTimeLocked() + "/" + (known ? *totalTime_ : "00:00"));
        } else if (function == "flvbfzt") {
            reply = stringReply(status_);
        } else if (function == "huanchong") {
            reply = numberReply(bufferFillLocked());
        }
    }
    startReRequests(reRequests, ticket);
    return reply;
}

void FlvPlayerMovie::play(const std::string& name, PlayKind kind, std::uint64_t ticket) {
    std::unique_ptr<NetStream> previous;
    {
        std::lock_guard guard(lock_);
        if (kind == PlayKind::ReRequest && ticket != ticket_) return;  // a later play took over
        // Each play takes a fresh ticket. This invalidates any open still in flight and any
        // re-request queued with an older ticket.
        ticket = ++ticket_;
        previous = std::move(stream_);
        if (kind != PlayKind::ReRequest) {
            // A play asked for by the user refills the re-request budget and shows Playing. A
            // re-request keeps the remaining budget, so the retries run out.
            reRequestsLeft_ = reRequestBudget();
            playState_ = PlayState::Playing;
        }
        if (kind == PlayKind::Open) fileName_ = name;
    }
    previous.reset();  // only one stream plays at a time

    std::unique_ptr<NetStream> opened = opener_ ? opener_(name) : nullptr;
    ReRequests reRequests;
    {
        std::lock_guard guard(lock_);
        if (ticket != ticket_) return;  // superseded while opening; `opened` closes after the unlock
        if (opened) {
            opened->setVolume(volume_ / 100);
            opened->play();
            stream_ = std::move(opened);
            reRequestsLeft_ = reRequestBudget();
            onStatusLocked(status::kPlayStart, reRequests);
            onMetaDataLocked();
        } else {
            onStatusLocked(status::kStreamNotFound, reRequests);
        }
    }
    startReRequests(reRequests, ticket);
}

void FlvPlayerMovie::startReRequests(const ReRequests& names, std::uint64_t ticket) {
    for (const std::string& name : names)
        hooks::spawn([self = shared_from_this(), name, ticket] { self->play(name, PlayKind::ReRequest, ticket); });
}

void FlvPlayerMovie::takeStatusLocked(ReRequests& reRequests) {
    if (!stream_) return;
    for (const std::string& code : stream_->takeStatus()) onStatusLocked(code, reRequests);
}

void FlvPlayerMovie::onStatusLocked(std::string_view code, ReRequests& reRequests) {
    status_ = code;
    // The stream counts as at its end when the floored current-time text equals the total text;
    // for example, 125.2 s played of a 125.9 s stream both floor to 125 s.
    auto atTheEnd = [&] { return totalTime_ && currentTimeLocked() == *totalTime_; };
    if (code == status::kBufferEmpty || code == status::kBufferFull) {
        playState_ = PlayState::Playing;  // an empty buffer shows as "3" only for that moment
    } else if (code == status::kPlayStart) {
        playState_ = atTheEnd() ? PlayState::Stopped : PlayState::Playing;
    } else if (code == status::kPlayStop) {
        if (atTheEnd()) playState_ = PlayState::Stopped;
    } else if (code == status::kStreamNotFound) {
        playState_ = PlayState::NotFound;
        // Asked for again from where it stood, a few times only: a missing stream is
        // not hammered for ever.
        if (reRequestsLeft_ > 0) {
            --reRequestsLeft_;
            reRequests.push_back(fileName_ + "?start=" + formatNumber(streamTimeLocked()));
        }
    } else if (code == status::kSeekInvalidTime) {
        // An invalid seek re-requests from the current time without spending the budget.
        reRequests.push_back(fileName_ + "?start=" + formatNumber(streamTimeLocked()));
    }
}

void FlvPlayerMovie::onMetaDataLocked() {
    double duration = stream_->duration();
    totalTime_ = duration >= 0 ? timeText(duration) : std::string(kUnknownTotal);
}

double FlvPlayerMovie::streamTimeLocked() { return stream_ ? stream_->time() : 0; }

std::string FlvPlayerMovie::currentTimeLocked() { return timeText(streamTimeLocked()); }

int FlvPlayerMovie::bufferFillLocked() {
    if (!stream_) return 0;
    std::int64_t loaded = stream_->bytesLoaded(), total = stream_->bytesTotal();
    // A fully loaded stream over 1000 bytes is 100. Otherwise loaded*100/total rounds down, so 512
    // of 2048 gives 25, and a total of 0 or less gives 0.
    if (loaded == total && loaded > 1000) return 100;
    return total > 0 ? static_cast<int>(loaded * 100 / total) : 0;
}

}  // namespace vd::flash
