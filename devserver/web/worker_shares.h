// The web port's workers shared out among client addresses when a connection
// is accepted, so that no connection ever waits for a worker behind others: an
// address holds at most its share, every held connection has a worker of its
// own, and the last few workers are kept for addresses that hold next to none,
// however many addresses crowd the port together.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vd::devserver {

class WorkerShares {
public:
    // perPeer (at least 1) workers for one address, and `spare` (at least 1)
    // beyond them for the addresses that hold fewer than `light`.
    WorkerShares(int perPeer, int spare, int light);

    int workers() const { return perPeer_ + spare_; }
    // Gives the address one more worker; false (and nothing counted) when that
    // is beyond its share.
    bool enter(const std::string& peer);
    void leave(const std::string& peer);

private:
    const int perPeer_;
    const int spare_;
    const int light_;
    std::mutex lock_;
    std::map<std::string, int> held_;
    int total_ = 0;
};

}  // namespace vd::devserver
