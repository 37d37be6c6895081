// Shows the transport in the main window and the tray panel, and passes the
// transport controls' events to it. The one writer of the transport's controls.
#pragma once

#include "platform/ui/types.h"
#include "player/playback/transport_observer.h"

namespace vd {

class AudioPlayer;
class MainWindow;
class Transport;
class TrayPopupWindow;

class TransportView final : public TransportObserver {
public:
    // Becomes the transport's observer.
    TransportView(Transport& transport, AudioPlayer& audio, MainWindow& main, TrayPopupWindow& tray);

    // Gives the controls their pictures and handlers. UI thread, before the main window loads.
    void bind();
    // Tick of the spectrum timer.
    void refreshSpectrum();

    void titleChanged(const std::string& title) override;
    void opening(const std::string& title) override;
    void lengthKnown(int seconds) override;
    void spectrumRunning(bool on) override;
    void opened(bool ok) override;
    void progressTimerRunning(bool on) override;
    void playPicture(bool pause) override;
    void progressChanged(int seconds, const std::string& text) override;
    void trackEnded() override;
    void repeatPicture(LoopMode mode) override;
    void nextEnabled(bool enabled) override;
    void volumePicture(VolumeLevel level) override;
    void message(const std::string& text) override;

private:
    void setTitleColour(ui::Colour colour);

    Transport& transport_;
    AudioPlayer& audio_;
    MainWindow& main_;
    TrayPopupWindow& tray_;
};

}  // namespace vd
