// The player's FLV engine: the FLV player movie in a FlashHost, driven through
// the movie's variables ("flvurl", "playkz", "playvolume", "playkj") and asked
// through its functions ("qbfzt", "qurl", "qbfzsj", "qbfsj", "qbfsjwb",
// "flvbfzt", "huanchong"). Queries and writes may come from the UI thread and
// the play thread at once; the movie serialises them.
#pragma once

#include "player/media/flash_host.h"
#include "player/media/right_click_swallow.h"

#include <string>
#include <string_view>

namespace vd {

// The movie's play states; the numbers are its answers to "qbfzt". Only
// FlvPanel::state() gives PlayingOther.
enum class FlvState : int {
    Stopped = 0,  // stopped, or nothing open
    Playing = 1,  // playing (with a full buffer, for state())
    Paused = 2,
    Buffering = 3,
    NotFound = 4,      // the stream was not found
    PlayingOther = 5,  // playing in any other stream status
};

class FlvPanel {
public:
    // Loads the movie into a host area of parent and swallows right clicks on parent
    // and its controls (reporting presses to onRightClick when given). UI thread.
    void create(ui::Window* parent, int left, int top, int width, int height, RightClickCallback onRightClick = {});
    ui::Window* windowHandle() const { return flashHost.parentWindow(); }
    void move(int left, int top, int width, int height) { flashHost.move(left, top, width, height); }

    // "play" toggles pause and resume, or plays a stopped stream again.
    void play();
    void stop();
    void setUrl(const std::string& url);
    void setVolume(int volume);
    void seek(int seconds);

    // The text between the first begin and the first end after it, both found without
    // regard to case and cut from text as it is; empty when either is missing.
    static std::string textBetween(std::string_view text, std::string_view begin, std::string_view end);

    // As the movie reports it: Buffering only for a moment, never PlayingOther.
    FlvState playState();
    std::string url();
    std::string totalTimeText();
    std::string playTimeText();
    std::string playTimeLabel();
    // timeTextSeconds of the time texts.
    int totalSeconds();
    int playSeconds();
    std::string streamStatus();
    // The play state told apart by the stream status while it plays.
    FlvState state();
    // The movie answers with a number, not a text, so this reads 0.
    int bufferPercent();

    FlashHost flashHost;
    std::string moviePath;  // the name the movie is loaded by

private:
    std::string ask(std::string_view function);
    int askInteger(std::string_view function);
};

// Seconds of a "minutes:seconds" time text; any other form (empty, with hours,
// without ":") gives 0.
int timeTextSeconds(const std::string& timeText);

}  // namespace vd
