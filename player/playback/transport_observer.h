// What the transport tells the one object that shows it. Calls come from the UI
// thread and from the thread that opens a track; none may wait for the UI thread.
#pragma once

#include <string>

namespace vd {

enum class VolumeLevel { Low, Medium, High };

// What follows the end of a track; the repeat button cycles through them in this order.
enum class LoopMode : int {
    Off = 0,       // nothing
    Song = 1,      // the same song again
    Playlist = 2,  // the next playlist entry
};

class TransportObserver {
public:
    virtual ~TransportObserver() = default;

    // The song asked for, as its title line.
    virtual void titleChanged(const std::string& title) = 0;
    // A track starts opening: the tray copies the title, the waiting mark shows,
    // the spectrum stops and its board is blanked.
    virtual void opening(const std::string& title) = 0;
    // The opened track's length in whole seconds: the progress bar's range.
    virtual void lengthKnown(int seconds) = 0;
    virtual void spectrumRunning(bool on) = 0;
    // The open is over: the titles turn yellow or, when it failed, grey; the
    // waiting mark hides.
    virtual void opened(bool ok) = 0;
    virtual void progressTimerRunning(bool on) = 0;
    // Both play buttons: the pause picture while playing, else the play picture.
    virtual void playPicture(bool pause) = 0;
    // The position in whole seconds (the bar keeps it within its range) and its text.
    virtual void progressChanged(int seconds, const std::string& text) = 0;
    // The track reached its end: the bar at 0, "00:00", the progress timer stopped.
    virtual void trackEnded() = 0;
    virtual void repeatPicture(LoopMode mode) = 0;
    virtual void nextEnabled(bool enabled) = 0;
    virtual void volumePicture(VolumeLevel level) = 0;
    // A message box for the user. UI thread.
    virtual void message(const std::string& text) = 0;
};

}  // namespace vd
