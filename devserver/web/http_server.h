// cpp-httplib's server as the web port runs it: an address holds only so many
// connections at once (more are closed at once), a connection waits only so
// long for its next request, a request's head must be whole in a set time, and
// byte ranges are left to the routes (the library answers a range past a
// file's end with a wrapped length).
#pragma once

#include "devserver/tcp/peer_limit.h"
#include "devserver/web/web_limits.h"

#include <httplib.h>

#include <memory>

namespace vd::devserver {

class HttpServer : public httplib::Server {
public:
    // Before listening.
    void limit(WebLimits limits);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool serve(httplib::Stream& stream);

    std::unique_ptr<PeerLimit> peers_ = std::make_unique<PeerLimit>(WebLimits{}.connectionsPerPeer);
    int idleSeconds_ = WebLimits{}.idleSeconds;
    int headSeconds_ = WebLimits{}.headSeconds;
};

}  // namespace vd::devserver
