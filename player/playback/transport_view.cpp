/*
 * Shows the transport's notifications on the main window and the tray panel, and turns the
 * transport controls' events into Transport calls. The constructor makes the view the transport's
 * observer, bind sets the pictures and handlers once, and the transport's open path then drives
 * the view through the observer methods. The two timers are switched only through their interval:
 * 0 stops them, 40 ms ticks refreshSpectrum and 1000 ms ticks updatePlaybackProgress.
 */
#include "player/playback/transport_view.h"

#include "platform/ui/desktop.h"
#include "player/artwork.h"
#include "player/media/audio_player.h"
#include "player/media/spectrum_background.h"
#include "player/playback/transport.h"
#include "player/windows/main_window.h"
#include "player/windows/tray_popup_window.h"

namespace vd {

using Picture = artwork::Transport;

TransportView::TransportView(Transport& transport, AudioPlayer& audio, MainWindow& main, TrayPopupWindow& tray)
    : transport_(transport), audio_(audio), main_(main), tray_(tray) {
    transport_.setObserver(this);
}

void TransportView::bind() {
    MainWindow& main = main_;
    main.按钮后退.setPicture(artwork::transport(Picture::Previous));
    main.按钮快进.setPicture(artwork::transport(Picture::Next));
    main.按钮循环.setPicture(artwork::transport(Picture::Repeat0));
    main.按钮音量.setPicture(artwork::transport(Picture::Volume));
    main.图片框等待.setPicture(artwork::transport(Picture::Waiting));
    main.画板频谱.setBackground(blankSpectrumPicture());
    main.画板频谱.clear();
    // playPicture(false) puts the play picture on the main and the tray play buttons alike.
    playPicture(false);
    tray_.按钮后退1.setPicture(artwork::transport(Picture::Previous));
    tray_.按钮快进1.setPicture(artwork::transport(Picture::Next));

    Transport& t = transport_;
    main.按钮后退.onClick = [&t] { t.requestPreviousTrack(); };
    main.按钮快进.onClick = [&t] { t.requestNextTrack(); };
    main.按钮播放.onClick = [&t] { t.pressPlay(); };
    main.按钮循环.onClick = [&t] { t.cycleLoopMode(); };
    // The tray buttons copy the main buttons' handlers, so these copies must follow the
    // assignments above; made earlier, they would copy whatever the main buttons held before.
    tray_.按钮后退1.onClick = main.按钮后退.onClick;
    tray_.按钮播放1.onClick = main.按钮播放.onClick;
    tray_.按钮快进1.onClick = main.按钮快进.onClick;
    // Dragging the bar sets the mirror to the new position first, then the transport seeks to it
    // in whole seconds, the unit lengthKnown gives the bar's range in.
    main.滚动条进度.onPositionChanged = [&t, &main] {
        int p = main.滚动条进度.position();
        main.滚动条进度.setMirror(p);
        t.seekTo(p);
    };
    main.滑块条音量.onPositionChanged = [&t, &main] { t.applyVolume(main.滑块条音量.position()); };
    main.时钟播放.onTick = [&t] { t.updatePlaybackProgress(); };
    main.时钟画频谱.onTick = [this] { refreshSpectrum(); };

    // Gives a button its normal picture on leaving and its hovered one on entering; the button is
    // captured by reference, the two pictures by value.
    auto hover = [](ui::Button& button, Picture normal, Picture hovered) {
        button.onMouseEnter = [&button, hovered] { button.setPicture(artwork::transport(hovered)); };
        button.onMouseLeave = [&button, normal] { button.setPicture(artwork::transport(normal)); };
    };
    hover(main.按钮后退, Picture::Previous, Picture::PreviousHovered);
    hover(main.按钮快进, Picture::Next, Picture::NextHovered);
    // The play button's picture depends on whether playback is active, so it is asked on each
    // enter and leave instead of being fixed by hover.
    main.按钮播放.onMouseEnter = [&t, &main] {
        main.按钮播放.setPicture(artwork::transport(t.playbackActive() ? Picture::PauseHovered : Picture::PlayHovered));
    };
    main.按钮播放.onMouseLeave = [&t, &main] {
        main.按钮播放.setPicture(artwork::transport(t.playbackActive() ? Picture::Pause : Picture::Play));
    };
    // The volume slider appears when the pointer enters the volume button and hides only when the
    // pointer leaves the slider itself.
    main.按钮音量.onMouseEnter = [&main] { main.滑块条音量.setVisible(true); };
    main.滑块条音量.onMouseLeave = [&main] { main.滑块条音量.setVisible(false); };
}

namespace {
// Stopped and paused streams give no spectrum: the board only shows its background.
bool sounding(audio::Activity activity) { return activity == audio::Playing || activity == audio::Stalled; }
}  // namespace

void TransportView::refreshSpectrum() {
    ui::Timer& timer = main_.时钟画频谱;
    AudioPlayer::Handle stream = transport_.audioStream();
    // Asked before drawing: a stream that was silent then draws the bare background.
    bool silent = !sounding(audio_.isActive(stream));
    audio_.drawSpectrum(main_.画板频谱, stream, 0, 0, transport_.spectrumColour());
    if (!silent) return;
    // Nothing sounds and the board stands still: no more ticks until a track plays.
    // An open on the play thread may have started the timer meanwhile; it keeps running then.
    timer.setInterval(0);
    // Checked again after stopping: if an open switched to stream 7 and called
    // spectrumRunning(true) while this tick still held stream 5, the interval of 0 just set would
    // silence the new track; 7 differs from 5, so 40 ms is restored.
    AudioPlayer::Handle now = transport_.audioStream();
    if (now != stream || sounding(audio_.isActive(now))) timer.setInterval(40);
}

void TransportView::setTitleColour(ui::Colour colour) {
    main_.透明标签歌标题.setColour(colour);
    tray_.透明标签歌标题1.setColour(colour);
}

void TransportView::titleChanged(const std::string& title) { main_.透明标签歌标题.setText(title); }

// The tray's title is set here; the main window's title comes through titleChanged.
void TransportView::opening(const std::string& title) {
    tray_.透明标签歌标题1.setText(title);
    main_.时钟画频谱.setInterval(0);
    main_.图片框等待.setVisible(true);
    main_.画板频谱.setBackground(blankSpectrumPicture());
    main_.画板频谱.clear();
}

void TransportView::lengthKnown(int seconds) { main_.滚动条进度.setMaximum(seconds); }

void TransportView::spectrumRunning(bool on) { main_.时钟画频谱.setInterval(on ? 40 : 0); }

// Both windows' titles turn yellow for a track that opened and grey for a failed open, through
// setTitleColour.
void TransportView::opened(bool ok) {
    setTitleColour(ok ? ui::rgb(255, 255, 0) : ui::rgb(128, 128, 128));
    main_.图片框等待.setVisible(false);
}

// One tick a second, matching the whole seconds the progress is kept in.
void TransportView::progressTimerRunning(bool on) { main_.时钟播放.setInterval(on ? 1000 : 0); }

void TransportView::playPicture(bool pause) {
    ui::Picture picture = artwork::transport(pause ? Picture::Pause : Picture::Play);
    main_.按钮播放.setPicture(picture);
    tray_.按钮播放1.setPicture(picture);
}

void TransportView::progressChanged(int seconds, const std::string& text) {
    main_.透明标签开始时间.setText(text);
    main_.滚动条进度.setPosition(seconds);
    main_.滚动条进度.setMirror(seconds);
}

void TransportView::trackEnded() {
    main_.滚动条进度.setPosition(0);
    main_.透明标签开始时间.setText("00:00");
    main_.时钟播放.setInterval(0);
}

// Off gives Repeat0, Song gives Repeat1, and any other mode gives Repeat2.
void TransportView::repeatPicture(LoopMode mode) {
    Picture picture = mode == LoopMode::Off    ? Picture::Repeat0
                      : mode == LoopMode::Song ? Picture::Repeat1
                                               : Picture::Repeat2;
    main_.按钮循环.setPicture(artwork::transport(picture));
}

void TransportView::nextEnabled(bool enabled) { main_.按钮快进.setEnabled(enabled); }

// Low and Medium have their own pictures; any other level gives VolumeHigh.
void TransportView::volumePicture(VolumeLevel level) {
    Picture picture = level == VolumeLevel::Low      ? Picture::VolumeLow
                      : level == VolumeLevel::Medium ? Picture::VolumeMedium
                                                     : Picture::VolumeHigh;
    main_.按钮音量.setPicture(artwork::transport(picture));
}

void TransportView::message(const std::string& text) { ui::skinnedMessageBox(text, 0, "温馨提示："); }

}  // namespace vd
