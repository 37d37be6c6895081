// Requests to play a song. Each waits a second; it opens only when no later
// request came meanwhile, so of several quick requests the last one wins, a
// second after it was made. An open that a later request overtakes stops at its
// next step and leaves the engines to the later one.
#pragma once

#include "common/guarded.h"
#include "common/records.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vd {

struct PlayRequest {
    std::uint64_t serial = 0;
    SongRecord song;
    std::string title;
};

class PlayRequests {
public:
    // Records the latest request; its serial. Any thread.
    std::uint64_t add(SongRecord song, std::string title);
    PlayRequest latest() const { return latest_.get(); }
    // True once a later request than this one exists.
    bool overtaken(std::uint64_t serial) const { return latestSerial_.load() != serial; }

    // Thread body of one request: waits its second, then opens it when it is
    // still the latest.
    void wait(std::uint64_t serial, const std::function<void(std::uint64_t)>& open);
    // Requests counting down their second.
    int pending() const { return pending_.load(); }

private:
    Guarded<PlayRequest> latest_;
    std::atomic<std::uint64_t> latestSerial_{0};
    std::atomic<int> pending_{0};
};

}  // namespace vd
