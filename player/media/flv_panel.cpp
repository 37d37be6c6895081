/*
 * Drives the FLV movie through flashHost. Commands are written as movie variables, while queries
 * are sent as invoke requests whose reply is cut down to the text between the first string tags.
 * Integer replies are clamped to int, and "minutes:seconds" texts are turned into seconds.
 */
#include "player/media/flv_panel.h"

#include "common/text.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace vd {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

int toInteger(std::string_view text) {
    return static_cast<int>(std::clamp<long long>(parseInteger(text), INT_MIN, INT_MAX));
}

}  // namespace

// Needs exactly one colon: "3:25" gives 205, while "1:02:03" or "" gives 0. Each part and the
// total are clamped to int.
int timeTextSeconds(const std::string& timeText) {
    std::vector<std::string> parts = splitText(timeText, ":");
    if (parts.size() != 2) return 0;
    long long minutes = std::clamp<long long>(parseInteger(parts[0]), INT_MIN, INT_MAX);
    long long seconds = std::clamp<long long>(parseInteger(parts[1]), INT_MIN, INT_MAX);
    return static_cast<int>(std::clamp<long long>(minutes * 60 + seconds, INT_MIN, INT_MAX));
}

// Must come first: until flashHost.create attaches a control, every variable write and every query
// does nothing. The right-click hook is set only when a parent window is known.
void FlvPanel::create(ui::Window* parent, int left, int top, int width, int height, RightClickCallback onRightClick) {
    moviePath = std::string(flash::kFlvPlayerMovie);
    flashHost.create(parent, left, top, width, height);
    flashHost.setAllowFullScreen("true");
    flashHost.setMovie(moviePath);
    if (ui::Window* window = flashHost.parentWindow()) subclassWindowTree(*window, onRightClick);
}

// play and stop write the same variable, so whichever is written last takes effect.
void FlvPanel::play() { flashHost.setVariable("playkz", "play"); }
void FlvPanel::stop() { flashHost.setVariable("playkz", "stop"); }
void FlvPanel::setUrl(const std::string& url) { flashHost.setVariable("flvurl", url); }
void FlvPanel::setVolume(int volume) { flashHost.setVariable("playvolume", std::to_string(volume)); }
void FlvPanel::seek(int seconds) { flashHost.setVariable("playkj", std::to_string(seconds)); }

// The search ignores ASCII case, but the slice is taken from the original text, which works
// because lowering keeps every byte in place: "<STRING>5</String>" gives "5". A missing begin or
// end marker gives the empty text.
std::string FlvPanel::textBetween(std::string_view text, std::string_view begin, std::string_view end) {
    std::string lowerText = lowerAscii(text);
    std::size_t at = lowerText.find(lowerAscii(begin));
    if (at == std::string::npos) return {};
    std::size_t from = at + begin.size();
    std::size_t stop = lowerText.find(lowerAscii(end), from);
    if (stop == std::string::npos) return {};
    return std::string(text.substr(from, stop - from));
}

// Without a control, the reply is empty, so the answer is empty too.
std::string FlvPanel::ask(std::string_view function) {
    std::string request = "<invoke name='" + std::string(function) + "' returntype='xml'></invoke>";
    std::string reply = flashHost.callFunction(request);
    return textBetween(reply, "<string>", "</string>");
}

int FlvPanel::askInteger(std::string_view function) { return toInteger(ask(function)); }

// The movie's integer reply is cast to FlvState directly.
FlvState FlvPanel::playState() { return static_cast<FlvState>(askInteger("qbfzt")); }
std::string FlvPanel::url() { return ask("qurl"); }
std::string FlvPanel::totalTimeText() { return ask("qbfzsj"); }
std::string FlvPanel::playTimeText() { return ask("qbfsj"); }
std::string FlvPanel::playTimeLabel() { return ask("qbfsjwb"); }
int FlvPanel::totalSeconds() { return timeTextSeconds(totalTimeText()); }
int FlvPanel::playSeconds() { return timeTextSeconds(playTimeText()); }
std::string FlvPanel::streamStatus() { return ask("flvbfzt"); }
int FlvPanel::bufferPercent() { return askInteger("huanchong"); }

// Each step asks the movie again; a later match overrides an earlier one. Buffering
// shows only in the status text: the play state itself is back at 1 at once.
FlvState FlvPanel::state() {
    // Example: the first playState is Playing and the status is "NetStream.Buffer.Empty", so the
    // result is Buffering; if the second playState then returns Paused, Paused is the answer.
    FlvState result = FlvState::Stopped;
    if (playState() == FlvState::Playing) {
        if (streamStatus() == "NetStream.Buffer.Full") result = FlvState::Playing;
        else if (streamStatus() == "NetStream.Buffer.Empty") result = FlvState::Buffering;
        else result = FlvState::PlayingOther;
    }
    FlvState again = playState();
    if (again == FlvState::Paused || again == FlvState::Buffering || again == FlvState::NotFound) result = again;
    return result;
}

}  // namespace vd
