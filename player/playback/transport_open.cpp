// Opening a track: the engines are switched under playLock, which is never held
// across a wait, and an open that a later request overtook stops at its next
// step, frees what it made and shows nothing.
#include "player/playback/transport.h"

#include "common/byte_cipher.h"
#include "common/hooks.h"
#include "common/paths.h"
#include "common/time_text.h"
#include "player/media/flv_panel.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vd {
namespace {

constexpr std::uint32_t kAudioAttemptMs = 1000;
constexpr std::uint32_t kVideoAttemptMs = 3000;

bool endsInFlv(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == "flv";
}

}  // namespace

void Transport::stopStream(AudioPlayer::Handle stream) {
    audio_.stop(stream);
    audio_.freeStream(stream);
}

void Transport::open(std::uint64_t serial) {
    PlayRequest r = requests_.latest();
    if (r.serial != serial) return;
    bool flv = endsInFlv(r.song.url());
    {
        std::lock_guard hold(playLock_);
        if (requests_.overtaken(serial)) return;
        opening_ = true;
        observer_->opening(r.title);
        // Playing, Buffering and PlayingOther all sound: ask the movie itself whether it plays.
        if (video_.playState() == FlvState::Playing) video_.play();
        stopStream(audioStream_.exchange(0));
        mediaKind_ = flv ? MediaKind::Flv : MediaKind::Audio;
    }
    std::optional<Opened> opened = flv ? openVideo(r) : openAudio(r);
    if (!opened) return;

    std::lock_guard hold(playLock_);
    if (requests_.overtaken(serial)) {
        stopStream(opened->stream);
        return;
    }
    audioStream_ = opened->stream;
    lengthText_.set(opened->length);
    progressMaximum_ = std::max(opened->seconds, 0);
    observer_->lengthKnown(progressMaximum_.load());
    if (!flv) {
        audio_.setVolume(opened->stream, static_cast<float>(volume_.load() / 100.0));
        seekTable_.set(std::move(opened->seekTable));
        audio_.play(opened->stream, true);
        observer_->spectrumRunning(true);
    }
    bool ok = !isFailedLengthText(opened->length);
    if (ok) {
        user_.update([](UserRecord& u) { ++u.playCount; });
        observer_->progressTimerRunning(true);
        showPlayPicture(true);
    }
    observer_->opened(ok);
    opening_ = false;
    switchInProgress = false;
}

std::optional<Transport::Opened> Transport::openAudio(const PlayRequest& r) {
    const SongRecord& song = r.song;
    AudioPlayer::Handle stream = 0;
    if (!paths::isNetworkPath(song.url())) {
        stream = audio_.createStream(song.url(), {}, song.url());
        hooks::sleepMs(kAudioAttemptMs);
    } else {
        // Server addresses are opened as URLs only, never as local files.
        std::string url = song.altUrl();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (paths::isNetworkPath(url)) stream = audio_.createStream({}, {}, url);
            hooks::sleepMs(kAudioAttemptMs);
            if (stream != 0 || requests_.overtaken(r.serial)) break;
            url = song.url() + makeStreamToken();
        }
    }
    if (requests_.overtaken(r.serial)) {
        stopStream(stream);
        return std::nullopt;
    }
    Opened opened;
    opened.stream = stream;
    opened.length = audio_.lengthText(stream);
    opened.seconds = audio_.lengthMinutes(stream) * 60 + audio_.lengthSecondsPart(stream);
    opened.seekTable.reserve(static_cast<std::size_t>(std::max(opened.seconds, 0)));
    for (int s = 1; s <= opened.seconds; ++s) opened.seekTable.push_back(audio_.secondsToBytes(stream, s));
    return opened;
}

std::optional<Transport::Opened> Transport::openVideo(const PlayRequest& r) {
    const SongRecord& song = r.song;
    // The movie is one for all requests: only the latest may give it an address.
    auto setUrl = [&](const std::string& url) {
        std::lock_guard hold(playLock_);
        if (requests_.overtaken(r.serial)) return false;
        video_.setUrl(url);
        return true;
    };
    if (!paths::isNetworkPath(song.url())) {
        if (!setUrl(song.url())) return std::nullopt;
        hooks::sleepMs(kVideoAttemptMs);
    } else {
        std::string url = song.altUrl();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (paths::isNetworkPath(url) && !setUrl(url)) return std::nullopt;
            hooks::sleepMs(kVideoAttemptMs);
            if (requests_.overtaken(r.serial)) return std::nullopt;
            FlvState state = video_.state();
            // "Not found" is a failed attempt like "nothing open".
            if (paths::isNetworkPath(url) && state != FlvState::Stopped && state != FlvState::NotFound) break;
            url = song.url() + makeStreamToken();
        }
    }
    if (requests_.overtaken(r.serial)) return std::nullopt;
    // The movie keeps the last track's total time: an open that left nothing
    // playing, or "not found", must not pass for a success with it.
    Opened opened;
    FlvState state = video_.state();
    bool nothing = state == FlvState::Stopped || state == FlvState::NotFound;
    opened.length = nothing ? std::string() : video_.totalTimeText();
    opened.seconds = video_.totalSeconds();
    return opened;
}

}  // namespace vd
