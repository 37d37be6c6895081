// The player's transport: which song plays, when it starts, how it is opened,
// what follows the end of a track. It writes no control: what changes goes to
// its observer. Songs are taken by value and opened through one line of
// requests where the last one wins.
#pragma once

#include "common/guarded.h"
#include "common/records.h"
#include "platform/ui/types.h"
#include "platform/ui/worker_lock.h"
#include "player/media/audio_player.h"
#include "player/playback/play_requests.h"
#include "player/playback/transport_observer.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class FlvPanel;

// What the current track was opened as: nothing yet, an audio stream or an FLV video.
enum class MediaKind : int { None = 0, Audio = 1, Flv = 2 };

class Transport {
public:
    // playlist is the local playlist it steps through; user gets the play count.
    Transport(AudioPlayer& audio, FlvPanel& video, Guarded<std::vector<SongRecord>>& playlist,
              Guarded<UserRecord>& user);
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Set once, before anything plays.
    void setObserver(TransportObserver* observer) { observer_ = observer; }

    // Shows the title, makes the song current and asks for it to play. Any thread.
    void play(SongRecord song, std::string title);
    // The same for entry `index` of the playlist, chosen in the playlist tree.
    void playPlaylistEntry(int index, SongRecord song);
    // Entry `entry` of the playlist was removed: the current index keeps naming
    // the same song (or the one that moved into its place).
    void entryRemoved(int entry);

    // Asks for the current song to play again, a second from now.
    void startPlaybackDebounced();
    // Opens the current song at once, as an accepted request does; the calling
    // thread waits through the open.
    void playCurrentTrack();

    // Buttons, timers and sliders; UI thread.
    void requestPreviousTrack();
    void requestNextTrack();
    void playPreviousTrack();
    void playNextTrack();
    void pressPlay();
    void togglePlayPause();
    void cycleLoopMode();
    void seekTo(int position);
    void applyVolume(int volume);
    void updatePlaybackProgress();
    void handleTrackEnd();

    std::atomic<LoopMode> loopMode{LoopMode::Off};
    // Set from a request for a new track until its open is over.
    std::atomic<bool> switchInProgress{false};
    // Entry of the playlist last taken from it (from 1); 0 until one was taken.
    std::atomic<int> currentIndex{0};
    // The song asked for last, or playing.
    Guarded<SongRecord> currentSong;

    AudioPlayer::Handle audioStream() const { return audioStream_.load(); }
    MediaKind mediaKind() const { return mediaKind_.load(); }
    std::string lengthText() const { return lengthText_.get(); }
    // Entry s - 1 is the byte position of second s of the audio stream.
    std::vector<std::int64_t> seekTable() const { return seekTable_.get(); }
    int lastProgress() const { return lastProgress_.load(); }
    ui::Colour spectrumColour() const { return spectrumColour_.load(); }
    bool playbackActive() const { return playbackActive_.load(); }
    int pendingSwitches() const { return requests_.pending(); }

private:
    struct Opened {
        AudioPlayer::Handle stream = 0;
        std::string length;
        int seconds = 0;
        std::vector<std::int64_t> seekTable;
    };

    void request(std::uint64_t serial);
    void open(std::uint64_t serial);
    // Each gives nothing when a later request overtook it on the way.
    std::optional<Opened> openAudio(const PlayRequest& r);
    std::optional<Opened> openVideo(const PlayRequest& r);
    void takeFromPlaylist(int index);
    void showPlayPicture(bool pause);
    void stopStream(AudioPlayer::Handle stream);

    AudioPlayer& audio_;
    FlvPanel& video_;
    Guarded<std::vector<SongRecord>>& playlist_;
    Guarded<UserRecord>& user_;
    TransportObserver* observer_ = nullptr;
    PlayRequests requests_;
    // Held only while an open changes the engines and what is shown, never across a wait.
    ui::WorkerLock playLock_{"playLock"};

    std::atomic<AudioPlayer::Handle> audioStream_{0};
    std::atomic<MediaKind> mediaKind_{MediaKind::None};
    Guarded<std::string> lengthText_;
    Guarded<std::vector<std::int64_t>> seekTable_;
    Guarded<std::string> title_;
    std::atomic<int> progressMaximum_{0};
    std::atomic<int> lastProgress_{0};
    std::atomic<int> volume_{100};
    std::atomic<ui::Colour> spectrumColour_{0};
    std::atomic<bool> playbackActive_{false};
    // From the start of an open until what it opened is shown: the old stream is gone.
    std::atomic<bool> opening_{false};
};

}  // namespace vd
