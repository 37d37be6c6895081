// The player's transport: which song plays, when it starts, how it is opened,
// and what the buttons, the progress bar and the time label show.
#pragma once

#include "common/guarded.h"
#include "player/media/audio_player.h"

#include <atomic>

#include <cstdint>
#include <string>
#include <vector>

namespace vd {

struct PlayerWindows;
class FlvPanel;

// The engines the transport drives; tests put stand-ins here.
extern AudioPlayer* transportAudio;
extern FlvPanel* transportVideo;

// The transport's own state, beside playback_state.h.
extern std::atomic<AudioPlayer::Handle> audioStream;
extern std::atomic<int> mediaKind;          // 0 none yet, 1 audio, 2 FLV
extern std::atomic<int> pendingSwitches;
extern std::atomic<int> playbackActive;     // 1 while the play button shows pause
extern std::atomic<int> lastProgress;
extern std::atomic<std::uint32_t> spectrumColour;
extern Guarded<std::string> lengthText;
extern Guarded<std::vector<std::int64_t>> seekTable;  // entry s - 1 is the byte position of second s
extern int albumSongRow;                    // UI thread only

// Connects the transport's controls and gives them their pictures.
void bindTransport(PlayerWindows& windows);

void playCurrentTrack();
void openAudioTrack();
void openVideoTrack();
void requestPreviousTrack();
void requestNextTrack();
void playPreviousTrack();
void playNextTrack();
void pressPlay();
void togglePlayPause();
void cycleLoopMode();
void seekToSliderPosition();
void applyVolume();
void updatePlaybackProgress();
void handleTrackEnd();
void refreshSpectrum();
void playAlbumWindowTrack(int row, int column);

}  // namespace vd
