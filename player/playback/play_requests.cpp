/*
 * Debounces requests by serial number. add raises the serial under the guard and publishes it
 * atomically. wait sleeps one second, then calls open only if its serial is still the latest.
 */
#include "player/playback/play_requests.h"

#include "common/hooks.h"

namespace vd {

namespace {
constexpr std::uint32_t kDebounceMs = 1000;
}

std::uint64_t PlayRequests::add(SongRecord song, std::string title) {
    return latest_.update([&](PlayRequest& r) {
        r.serial = r.serial + 1;
        r.song = std::move(song);
        r.title = std::move(title);
        // Published inside the update, so overtaken and latest() agree on which request is newest.
        latestSerial_.store(r.serial);
        return r.serial;
    });
}

void PlayRequests::wait(std::uint64_t serial, const std::function<void(std::uint64_t)>& open) {
    // Counts this request only while it sleeps.
    ++pending_;
    hooks::sleepMs(kDebounceMs);
    bool last = !overtaken(serial);
    --pending_;
    if (last) open(serial);
}

}  // namespace vd
