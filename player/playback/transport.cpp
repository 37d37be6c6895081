#include "player/playback/transport.h"

#include "common/byte_cipher.h"
#include "common/hooks.h"
#include "common/paths.h"
#include "common/time_text.h"
#include "platform/ui/desktop.h"
#include "player/artwork.h"
#include "player/catalogue_widgets.h"
#include "player/media/flv_panel.h"
#include "player/media/spectrum_background.h"
#include "player/playback/playback_state.h"
#include "player/player_windows.h"
#include "player/shared_state.h"

#include <cctype>
#include <random>

namespace vd {

AudioPlayer* transportAudio = &audioPlayer;
FlvPanel* transportVideo = &videoPlayer;

std::atomic<AudioPlayer::Handle> audioStream{0};
std::atomic<int> mediaKind{0};
std::atomic<int> pendingSwitches{0};
std::atomic<int> playbackActive{0};
std::atomic<int> lastProgress{0};
std::atomic<std::uint32_t> spectrumColour{0};
Guarded<std::string> lengthText;
Guarded<std::vector<std::int64_t>> seekTable;
int albumSongRow = 0;

namespace {

using artwork::Transport;

constexpr const char* kModeHint = "请点击单曲循环 或 循环播放曲目";

MainWindow& mainWindow() { return windows().mainWindow; }

void showPlayPicture(bool pause) {
    ui::Picture picture = artwork::transport(pause ? Transport::Pause : Transport::Play);
    mainWindow().按钮播放.setPicture(picture);
    windows().trayPopupWindow.按钮播放1.setPicture(picture);
    playbackActive = pause ? 1 : 0;
}

void setTitleColour(ui::Colour colour) {
    mainWindow().透明标签歌标题.setColour(colour);
    windows().trayPopupWindow.透明标签歌标题1.setColour(colour);
}

float sliderVolume() { return static_cast<float>(mainWindow().滑块条音量.position() / 100.0); }

// A song is a network one by its address, never by the absence of a separator.
bool isNetworkSong(const SongRecord& song) { return paths::isNetworkPath(song.f8); }

void takeFromPlaylist(int index) {
    SongRecord song;
    bool found = playlist.read([&](const std::vector<SongRecord>& list) {
        if (index < 1 || index > static_cast<int>(list.size())) return false;
        song = list[index - 1];
        return true;
    });
    if (!found) return;
    currentIndex = index;
    mainWindow().透明标签歌标题.setText(song.f3);
    currentSong.set(song);
}

void stopStream(AudioPlayer::Handle stream) {
    transportAudio->stop(stream);
    transportAudio->freeStream(stream);
}

}  // namespace

void startPlaybackDebounced() {
    ++pendingSwitches;
    hooks::sleepMs(1000);
    if (pendingSwitches.load() == 1) hooks::spawn(playCurrentTrack);
    --pendingSwitches;
}

void playCurrentTrack() {
    {
        std::lock_guard hold(playLock);
        MainWindow& main = mainWindow();
        windows().trayPopupWindow.透明标签歌标题1.setText(main.透明标签歌标题.text());
        main.时钟画频谱.setInterval(0);
        main.图片框等待.setVisible(true);
        // States 1, 3 and 5 all sound: ask the movie itself whether it plays.
        if (transportVideo->playState() == 1) transportVideo->play();
        stopStream(audioStream.exchange(0));
        main.画板频谱.setBackground(blankSpectrumPicture());
        main.画板频谱.clear();

        SongRecord song = currentSong.get();
        std::string path = song.f8;
        std::string tail = path.size() >= 3 ? path.substr(path.size() - 3) : path;
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool flv = tail == "flv";
        mediaKind = flv ? 2 : 1;
        if (flv) openVideoTrack();
        else openAudioTrack();

        if (isFailedLengthText(lengthText.get())) {
            setTitleColour(ui::rgb(128, 128, 128));
            main.图片框等待.setVisible(false);
        } else {
            setTitleColour(ui::rgb(255, 255, 0));
            currentUser.update([](UserRecord& u) { ++u.playCount; });
            main.时钟播放.setInterval(1000);
            showPlayPicture(true);
            main.图片框等待.setVisible(false);
        }
    }
    switchInProgress = 0;
}

void openAudioTrack() {
    // The play thread works on its own copy of the song.
    SongRecord song = currentSong.get();
    AudioPlayer::Handle stream = 0;
    if (!isNetworkSong(song)) {
        stream = transportAudio->createStream(song.f8, {}, song.f8);
        hooks::sleepMs(1000);
    } else {
        // Server addresses are opened as URLs only, never as local files.
        std::string url = song.f9;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (paths::isNetworkPath(url)) stream = transportAudio->createStream({}, {}, url);
            hooks::sleepMs(1000);
            if (stream != 0) break;
            url = song.f8 + makeStreamToken();
        }
    }
    audioStream = stream;
    transportAudio->setVolume(stream, sliderVolume());
    lengthText.set(transportAudio->lengthText(stream));
    int seconds = transportAudio->lengthMinutes(stream) * 60 + transportAudio->lengthSecondsPart(stream);
    mainWindow().滚动条进度.setMaximum(std::max(seconds, 0));
    // Built aside and published whole: the UI thread seeks with it meanwhile.
    std::vector<std::int64_t> table;
    table.reserve(static_cast<std::size_t>(std::max(seconds, 0)));
    for (int s = 1; s <= seconds; ++s) table.push_back(transportAudio->secondsToBytes(stream, s));
    seekTable.set(std::move(table));
    transportAudio->play(stream, true);
    mainWindow().时钟画频谱.setInterval(40);
}

void openVideoTrack() {
    SongRecord song = currentSong.get();
    FlvPanel& video = *transportVideo;
    if (!isNetworkSong(song)) {
        video.setUrl(song.f8);
        hooks::sleepMs(3000);
    } else {
        std::string url = song.f9;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (paths::isNetworkPath(url)) video.setUrl(url);
            hooks::sleepMs(3000);
            int state = video.state();
            // "Not found" is a failed attempt like "nothing open".
            if (paths::isNetworkPath(url) && state != 0 && state != 4) break;
            url = song.f8 + makeStreamToken();
        }
    }
    // The movie keeps the last track's total time: an open that left nothing
    // playing, or "not found", must not pass for a success with it.
    int state = video.state();
    lengthText.set(state == 0 || state == 4 ? std::string() : video.totalTimeText());
    mainWindow().滚动条进度.setMaximum(std::max(video.totalSeconds(), 0));
}

void requestPreviousTrack() {
    int mode = loopMode.load();
    if (mode == 0) {
        ui::skinnedMessageBox(kModeHint, 0, "温馨提示：");
    } else if (mode == 2) {
        switchInProgress = 1;
        playPreviousTrack();
    }
}

void requestNextTrack() {
    bool empty = playlist.read([](const auto& list) { return list.empty(); });
    if (empty) {
        mainWindow().按钮快进.setEnabled(false);
        ui::skinnedMessageBox("我的播放DJ暂无音乐播放", 0, "温馨提示：");
    } else if (loopMode.load() == 2) {
        switchInProgress = 1;
        playNextTrack();
    } else {
        ui::skinnedMessageBox(kModeHint, 0, "温馨提示：");
    }
}

void playPreviousTrack() {
    int n = playlist.read([](const auto& list) { return static_cast<int>(list.size()); });
    if (n == 0) return;
    int index = currentIndex.load() - 1;
    if (index < 1 || index > n) index = n;
    takeFromPlaylist(index);
    hooks::spawn(startPlaybackDebounced);
}

void playNextTrack() {
    int n = playlist.read([](const auto& list) { return static_cast<int>(list.size()); });
    if (n == 0) return;
    int index = currentIndex.load() + 1;
    if (index > n || index < 1) index = 1;
    takeFromPlaylist(index);
    hooks::spawn(startPlaybackDebounced);
}

void pressPlay() {
    if (currentSong.get().f8.empty()) {
        bool empty = playlist.read([](const auto& list) { return list.empty(); });
        if (empty) {
            ui::skinnedMessageBox("请选择聆听的DJ音乐", 0, "温馨提示：");
            return;
        }
        takeFromPlaylist(1);
    }
    togglePlayPause();
}

void togglePlayPause() {
    MainWindow& main = mainWindow();
    bool audio = mediaKind.load() == 1;
    int s = audio ? transportAudio->isActive(audioStream.load()) : transportVideo->state();
    if (!audio && s == 3) s = 0;
    if (s == 2 || s == 3) {
        showPlayPicture(true);
        if (audio) transportAudio->play(audioStream.load(), false);
        else transportVideo->play();
    } else if (s == 1) {
        showPlayPicture(false);
        if (audio) transportAudio->pause(audioStream.load());
        else transportVideo->play();
    } else if (s == 0 && switchInProgress.load() == 0) {
        switchInProgress = 1;
        showPlayPicture(false);
        hooks::spawn(startPlaybackDebounced);
    }
    windows().trayPopupWindow.按钮播放1.setPicture(main.按钮播放.picture());
}

void cycleLoopMode() {
    MainWindow& main = mainWindow();
    main.按钮快进.setEnabled(false);
    int mode = loopMode.load();
    if (mode == 0) {
        loopMode = 1;
        main.按钮循环.setPicture(artwork::transport(Transport::Repeat1));
    } else if (mode == 1) {
        main.按钮循环.setPicture(artwork::transport(Transport::Repeat2));
        bool empty = playlist.read([](const auto& list) { return list.empty(); });
        if (!empty) {
            loopMode = 2;
            main.按钮快进.setEnabled(true);
        } else {
            ui::skinnedMessageBox("暂无我的播放DJ，请添加本地 或 收藏DJ音乐", 0, "温馨提示：");
            main.按钮循环.setPicture(artwork::transport(Transport::Repeat1));
        }
    } else {
        loopMode = 0;
        main.按钮循环.setPicture(artwork::transport(Transport::Repeat0));
    }
}

void seekToSliderPosition() {
    auto& bar = mainWindow().滚动条进度;
    int p = bar.position();
    bar.setMirror(p);
    if (p == lastProgress.load() || p == 0) return;
    if (mediaKind.load() == 1) {
        std::int64_t bytes = -1;
        seekTable.read([&](const std::vector<std::int64_t>& table) {
            if (p >= 1 && p <= static_cast<int>(table.size())) bytes = table[p - 1];
        });
        if (bytes >= 0) transportAudio->setPosition(audioStream.load(), bytes);
    } else {
        transportVideo->seek(p);
    }
}

void applyVolume() {
    MainWindow& main = mainWindow();
    int v = main.滑块条音量.position();
    transportVideo->setVolume(v);
    transportAudio->setVolume(audioStream.load(), static_cast<float>(v / 100.0));
    Transport picture = v < 5 ? Transport::VolumeLow : v < 50 ? Transport::VolumeMedium : Transport::VolumeHigh;
    main.按钮音量.setPicture(artwork::transport(picture));
}

void updatePlaybackProgress() {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> component(1, 255);
    int r = component(random);
    int g = component(random);
    int b = component(random);
    spectrumColour = ui::rgb(r, g, b);

    MainWindow& main = mainWindow();
    if (mediaKind.load() == 1) {
        AudioPlayer::Handle stream = audioStream.load();
        main.透明标签开始时间.setText(transportAudio->positionText(stream));
        lastProgress = transportAudio->positionMinutes(stream) * 60 + transportAudio->positionSecondsPart(stream);
    } else {
        main.透明标签开始时间.setText(transportVideo->playTimeText());
        lastProgress = transportVideo->playSeconds();
    }
    main.滚动条进度.setPosition(lastProgress.load());
    main.滚动条进度.setMirror(lastProgress.load());
    if (main.滚动条进度.position() == main.滚动条进度.maximum()) handleTrackEnd();
}

void handleTrackEnd() {
    MainWindow& main = mainWindow();
    showPlayPicture(false);
    main.滚动条进度.setPosition(0);
    main.透明标签开始时间.setText("00:00");
    main.时钟播放.setInterval(0);
    int mode = loopMode.load();
    if (mode == 2) playNextTrack();
    else if (mode == 1) hooks::spawn(startPlaybackDebounced);
}

void refreshSpectrum() {
    transportAudio->drawSpectrum(mainWindow().画板频谱, audioStream.load(), 0, 0, spectrumColour.load());
}

void playAlbumWindowTrack(int row, int column) {
    std::lock_guard hold(listPlayLock);
    auto& list = windows().albumWindow.超级列表框专辑;
    SongRecord song;
    bool inRange = albumSongs.read([&](const std::vector<SongRecord>& songs) {
        if (row < 1 || row > static_cast<int>(songs.size())) return false;
        song = songs[row - 1];
        return true;
    });
    if (!inRange) return;
    list.setCellIcon(albumSongRow, 3, 1);
    albumSongRow = row;
    list.setCellIcon(row, 3, 2);
    std::string albumName;
    bool found = albumChart.read([&](const std::vector<AlbumRecord>& chart) {
        for (const AlbumRecord& album : chart)
            if (album.key == song.f1) {
                albumName = album.name;
                return true;
            }
        return false;
    });
    if (!found) return;
    mainWindow().透明标签歌标题.setText(albumName + "—" + song.f3);
    currentSong.set(song);
    hooks::spawn(startPlaybackDebounced);
}

void bindTransport(PlayerWindows& w) {
    MainWindow& main = w.mainWindow;
    main.按钮后退.setPicture(artwork::transport(Transport::Previous));
    main.按钮快进.setPicture(artwork::transport(Transport::Next));
    main.按钮循环.setPicture(artwork::transport(Transport::Repeat0));
    main.按钮音量.setPicture(artwork::transport(Transport::Volume));
    main.图片框等待.setPicture(artwork::transport(Transport::Waiting));
    main.画板频谱.setBackground(blankSpectrumPicture());
    main.画板频谱.clear();
    showPlayPicture(false);
    w.trayPopupWindow.按钮后退1.setPicture(artwork::transport(Transport::Previous));
    w.trayPopupWindow.按钮快进1.setPicture(artwork::transport(Transport::Next));

    main.按钮后退.onClick = requestPreviousTrack;
    main.按钮快进.onClick = requestNextTrack;
    main.按钮播放.onClick = pressPlay;
    main.按钮循环.onClick = cycleLoopMode;
    main.滚动条进度.onPositionChanged = seekToSliderPosition;
    main.滑块条音量.onPositionChanged = applyVolume;
    main.时钟播放.onTick = updatePlaybackProgress;
    main.时钟画频谱.onTick = refreshSpectrum;
    w.albumWindow.超级列表框专辑.onCellClick = playAlbumWindowTrack;

    auto hover = [](ui::Button& button, Transport normal, Transport hovered) {
        button.onMouseEnter = [&button, hovered] { button.setPicture(artwork::transport(hovered)); };
        button.onMouseLeave = [&button, normal] { button.setPicture(artwork::transport(normal)); };
    };
    hover(main.按钮后退, Transport::Previous, Transport::PreviousHovered);
    hover(main.按钮快进, Transport::Next, Transport::NextHovered);
    main.按钮播放.onMouseEnter = [&main] {
        main.按钮播放.setPicture(artwork::transport(playbackActive.load() == 1 ? Transport::PauseHovered : Transport::PlayHovered));
    };
    main.按钮播放.onMouseLeave = [&main] {
        main.按钮播放.setPicture(artwork::transport(playbackActive.load() == 1 ? Transport::Pause : Transport::Play));
    };
    main.按钮音量.onMouseEnter = [&main] { main.滑块条音量.setVisible(true); };
    main.滑块条音量.onMouseLeave = [&main] { main.滑块条音量.setVisible(false); };

}

}  // namespace vd
