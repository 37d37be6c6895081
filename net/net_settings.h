// The networking module's settings, read and clamped in one place.
#pragma once

#include <cstddef>

namespace vd::net {

// How long a connect may block, in ms; 0 or less waits as long as the system does.
int connectTimeoutMs();
// A send that would take the unconfirmed bytes of a connection past this is refused.
long long maxUnconfirmedBytes();
// A server's send that would take a connection's queued bytes past this is refused.
long long serverMaxQueuedBytes();
// Longest frame payload accepted from the peer.
std::size_t maxFrameLength();
// Most elements a field-array frame from the peer may hold.
std::size_t maxFrameElements();

}  // namespace vd::net
