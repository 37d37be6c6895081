// What the web port allows a peer.
#pragma once

namespace vd::devserver {

struct WebLimits {
    int connectionsPerPeer = 32;  // connections one address holds at once
    int idleSeconds = 5;          // the longest wait for a request, or its next part
    int headSeconds = 10;         // from a request's first byte to the end of its headers
};

}  // namespace vd::devserver
