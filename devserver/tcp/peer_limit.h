// How many connections each peer address holds at once, so that one address
// cannot take every slot or worker from the others.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vd::devserver {

class PeerLimit {
public:
    // A limit below 1 counts as 1.
    explicit PeerLimit(int most) : most_(most < 1 ? 1 : most) {}

    // Counts one more connection of the address; false (and nothing counted)
    // when it already holds the limit.
    bool enter(const std::string& peer);
    void leave(const std::string& peer);
    void clear();

private:
    const int most_;
    std::mutex lock_;
    std::map<std::string, int> held_;
};

}  // namespace vd::devserver
