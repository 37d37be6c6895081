/*
 * Makes songs current and turns them into requests. Each request is waited out on its own thread
 * before open runs. The buttons decide what to do from the state of whichever engine mediaKind_
 * names: the audio stream's activity or the FLV movie's state. updatePlaybackProgress reads the
 * position from that engine and calls handleTrackEnd, which follows loopMode. Everything shown
 * goes through observer_, which must be set before any of these calls.
 */
#include "player/playback/transport.h"

#include "common/hooks.h"
#include "player/media/flv_panel.h"

#include <algorithm>
#include <random>

namespace vd {
namespace {
constexpr const char* kModeHint = "请点击单曲循环 或 循环播放曲目";

// What the play button does to the current track.
enum class Toggle { Resume, Pause, Start, Nothing };

// A stalled stream counts as paused, so play resumes it. Any other activity gives Nothing.
Toggle audioToggle(audio::Activity activity) {
    if (activity == audio::Stalled || activity == audio::Paused) return Toggle::Resume;
    if (activity == audio::Playing) return Toggle::Pause;
    return activity == audio::Stopped ? Toggle::Start : Toggle::Nothing;
}

// A movie caught buffering counts as stopped: its track is started again.
Toggle videoToggle(FlvState state) {
    if (state == FlvState::Paused) return Toggle::Resume;
    if (state == FlvState::Playing) return Toggle::Pause;
    // NotFound and PlayingOther give Nothing.
    return state == FlvState::Stopped || state == FlvState::Buffering ? Toggle::Start : Toggle::Nothing;
}
}  // namespace

Transport::Transport(AudioPlayer& audio, FlvPanel& video, Guarded<std::vector<SongRecord>>& playlist,
                     Guarded<UserRecord>& user)
    : audio_(audio), video_(video), playlist_(playlist), user_(user) {}

void Transport::play(SongRecord song, std::string title) {
    observer_->titleChanged(title);
    title_.set(title);
    // The request below carries its own copy of the song and title, so a later change to
    // currentSong does not alter it.
    currentSong.set(song);
    request(requests_.add(std::move(song), std::move(title)));
}

void Transport::playPlaylistEntry(int index, SongRecord song) {
    switchInProgress = true;
    currentIndex = index;
    std::string title = song.title();
    play(std::move(song), std::move(title));
}

void Transport::entryRemoved(int entry) {
    int current = currentIndex.load();
    // On a failed exchange, current is reloaded and checked against entry again. For example,
    // current 5 with entry 3 removed becomes 4; removing an entry after the current one changes
    // nothing.
    while (current >= entry && !currentIndex.compare_exchange_weak(current, current - 1)) {}
}

// Built from the current song and title, not from any earlier request.
void Transport::startPlaybackDebounced() { request(requests_.add(currentSong.get(), title_.get())); }

void Transport::request(std::uint64_t serial) {
    // The debounce sleeps on the spawned thread, so the caller returns at once.
    hooks::spawn([this, serial] { requests_.wait(serial, [this](std::uint64_t s) { open(s); }); });
}

// Still adds a request, so requests already waiting find themselves overtaken and do not open.
void Transport::playCurrentTrack() { open(requests_.add(currentSong.get(), title_.get())); }

void Transport::takeFromPlaylist(int index) {
    std::optional<SongRecord> song =
        playlist_.read([&](const std::vector<SongRecord>& list) -> std::optional<SongRecord> {
            // An out-of-range index leaves the current song and index as they were.
            if (index < 1 || index > static_cast<int>(list.size())) return std::nullopt;
            return list[index - 1];
        });
    if (!song) return;
    currentIndex = index;
    std::string title = song->title();
    observer_->titleChanged(title);
    title_.set(title);
    currentSong.set(*song);
}

void Transport::showPlayPicture(bool pause) {
    // updatePlaybackProgress reads the same flag to tell the end of an audio track.
    playbackActive_ = pause;
    observer_->playPicture(pause);
}

void Transport::requestPreviousTrack() {
    LoopMode mode = loopMode.load();
    // In Song mode "previous" does nothing.
    if (mode == LoopMode::Off) {
        observer_->message(kModeHint);
    } else if (mode == LoopMode::Playlist) {
        playPreviousTrack();
    }
}

void Transport::requestNextTrack() {
    bool empty = playlist_.read([](const auto& list) { return list.empty(); });
    if (empty) {
        observer_->nextEnabled(false);
        observer_->message("我的播放DJ暂无音乐播放");
    } else if (loopMode.load() == LoopMode::Playlist) {
        playNextTrack();
    } else {
        observer_->message(kModeHint);
    }
}

// A step through the playlist marks a switch only when it really asks for a
// track: on an empty playlist nothing would ever clear the mark.
void Transport::playPreviousTrack() {
    int n = playlist_.read([](const auto& list) { return static_cast<int>(list.size()); });
    if (n == 0) return;
    int index = currentIndex.load() - 1;
    // Wraps backward: with 4 entries, current 1 (or 0) gives 0, which becomes entry 4.
    if (index < 1 || index > n) index = n;
    switchInProgress = true;
    takeFromPlaylist(index);
    startPlaybackDebounced();
}

void Transport::playNextTrack() {
    int n = playlist_.read([](const auto& list) { return static_cast<int>(list.size()); });
    if (n == 0) return;
    int index = currentIndex.load() + 1;
    // Wraps forward: current 4 of 4 gives 5, which becomes 1, and current 0 starts at 1.
    if (index > n || index < 1) index = 1;
    switchInProgress = true;
    takeFromPlaylist(index);
    startPlaybackDebounced();
}

void Transport::pressPlay() {
    // With no current song, the first playlist entry becomes current, and the toggle then decides
    // from the engine's state.
    if (currentSong.get().url().empty()) {
        bool empty = playlist_.read([](const auto& list) { return list.empty(); });
        if (empty) {
            observer_->message("请选择聆听的DJ音乐");
            return;
        }
        takeFromPlaylist(1);
    }
    togglePlayPause();
}

void Transport::togglePlayPause() {
    bool isAudio = mediaKind_.load() == MediaKind::Audio;
    Toggle toggle = isAudio ? audioToggle(audio_.isActive(audioStream_.load())) : videoToggle(video_.state());
    if (toggle == Toggle::Resume) {
        showPlayPicture(true);
        if (isAudio) {
            audio_.play(audioStream_.load(), false);
            // The spectrum stopped itself while the stream stood still.
            observer_->spectrumRunning(true);
        } else {
            video_.play();
        }
    } else if (toggle == Toggle::Pause) {
        // FlvPanel::play toggles the movie, so the same call pauses it as resumes it.
        showPlayPicture(false);
        if (isAudio) audio_.pause(audioStream_.load());
        else video_.play();
    } else if (toggle == Toggle::Start && !switchInProgress.load()) {
        switchInProgress = true;
        showPlayPicture(false);
        startPlaybackDebounced();
    }
}

void Transport::cycleLoopMode() {
    // The next button is disabled at each step of the cycle and enabled again only on reaching
    // Playlist.
    observer_->nextEnabled(false);
    LoopMode mode = loopMode.load();
    if (mode == LoopMode::Off) {
        loopMode = LoopMode::Song;
        observer_->repeatPicture(LoopMode::Song);
    } else if (mode == LoopMode::Song) {
        // The Playlist picture is shown first; on an empty playlist it is put back to Song and
        // loopMode stays Song.
        observer_->repeatPicture(LoopMode::Playlist);
        bool empty = playlist_.read([](const auto& list) { return list.empty(); });
        if (!empty) {
            loopMode = LoopMode::Playlist;
            observer_->nextEnabled(true);
        } else {
            observer_->message("暂无我的播放DJ，请添加本地 或 收藏DJ音乐");
            observer_->repeatPicture(LoopMode::Song);
        }
    } else {
        loopMode = LoopMode::Off;
        observer_->repeatPicture(LoopMode::Off);
    }
}

void Transport::seekTo(int p) {
    // Skips position 0 and the position the timer last reported, so moving the slider to where
    // playback already is does not seek.
    if (p == lastProgress_.load() || p == 0) return;
    if (mediaKind_.load() == MediaKind::Audio) {
        std::int64_t bytes = seekTable_.read([&](const std::vector<std::int64_t>& table) -> std::int64_t {
            // Entry p - 1 holds the byte offset of second p; a second outside the table gives -1,
            // and no seek happens.
            return p >= 1 && p <= static_cast<int>(table.size()) ? table[p - 1] : -1;
        });
        if (bytes >= 0) audio_.setPosition(audioStream_.load(), bytes);
    } else {
        video_.seek(p);
    }
}

void Transport::applyVolume(int v) {
    volume_ = v;
    video_.setVolume(v);
    // The audio volume runs 0 to 1: 50 becomes 0.5. The picture is Low below 5, Medium from 5 to
    // 49 and High from 50.
    audio_.setVolume(audioStream_.load(), static_cast<float>(v / 100.0));
    observer_->volumePicture(v < 5 ? VolumeLevel::Low : v < 50 ? VolumeLevel::Medium : VolumeLevel::High);
}

void Transport::updatePlaybackProgress() {
    // Each thread has its own generator, seeded once.
    static thread_local std::mt19937 random{std::random_device{}()};
    // A fresh random colour every tick, each component from 1 to 255.
    std::uniform_int_distribution<int> component(1, 255);
    int r = component(random);
    int g = component(random);
    int b = component(random);
    spectrumColour_ = ui::rgb(r, g, b);

    // The last track is closed and the next not open yet: no position, and no end.
    if (opening_.load()) {
        observer_->progressChanged(0, "00:00");
        return;
    }
    if (mediaKind_.load() == MediaKind::Audio) {
        AudioPlayer::Handle stream = audioStream_.load();
        // Whole seconds: 2 minutes and 5 seconds gives 125.
        lastProgress_ = audio_.positionMinutes(stream) * 60 + audio_.positionSecondsPart(stream);
        observer_->progressChanged(lastProgress_.load(), audio_.positionText(stream));
        // An audio track ends when its stream runs out while it plays: the length
        // a stream announces can be a guess from its first bit rate, short or long.
        if (playbackActive_.load() && audio_.isActive(stream) == audio::Stopped) handleTrackEnd();
        return;
    }
    lastProgress_ = video_.playSeconds();
    observer_->progressChanged(lastProgress_.load(), video_.playTimeText());
    // The bar keeps its position within its range: the end is when it stands at its maximum.
    int maximum = progressMaximum_.load();
    // A position past the maximum counts as the end too: with a maximum of 240, position 245
    // clamps to 240.
    if (std::clamp(lastProgress_.load(), 0, maximum) == maximum) handleTrackEnd();
}

void Transport::handleTrackEnd() {
    showPlayPicture(false);
    observer_->trackEnded();
    LoopMode mode = loopMode.load();
    // With looping off, the end only resets the play picture and reports the end to the observer.
    if (mode == LoopMode::Playlist) playNextTrack();
    else if (mode == LoopMode::Song) startPlaybackDebounced();
}

}  // namespace vd
