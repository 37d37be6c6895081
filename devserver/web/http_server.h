// cpp-httplib's server as the web port runs it, with an accept loop of its own:
// a connection beyond its address's share of the workers is closed on the
// accepting thread, so it never waits for a worker ahead of anyone; every
// connection let in has a worker at once. A connection waits only so long for
// its next request, a request's head must be whole in a set time, and byte
// ranges are left to the routes (the library answers a range past a file's end
// with a wrapped length). Every refusal is logged with the address.
#pragma once

#include "devserver/web/web_limits.h"
#include "devserver/web/worker_shares.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vd::devserver {

class HttpServer : public httplib::Server {
public:
    using Note = std::function<void(const std::string&)>;

    // Before bind_to_port. `note` is told every refusal; nothing when empty.
    void limit(WebLimits limits, Note note);
    // Accepts on the bound port until halt(); then closes it and returns once
    // every connection has ended.
    void run();
    // From any thread, before or while run() runs.
    void halt();

private:
    void serve(socket_t sock, const std::string& peer);
    void note(const std::string& line) const {
        if (note_) note_(line);
    }

    std::unique_ptr<WorkerShares> shares_;
    int idleSeconds_ = WebLimits{}.idleSeconds;
    int headSeconds_ = WebLimits{}.headSeconds;
    Note note_;
    std::atomic<bool> halted_{false};
    // Between halt() and the close of the listening socket at the end of run().
    std::mutex listenerLock_;
};

}  // namespace vd::devserver
