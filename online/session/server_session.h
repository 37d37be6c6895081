// The player's one session with the server: opened once at start-up, never
// again; every request goes out through it as GBK frames, every reply comes
// back through its dispatch.
#pragma once

#include "online/session/reply_dispatch.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::online {

class ServerLink;

class ServerSession {
public:
    explicit ServerSession(ServerLink& link) : link_(link) {}

    // The handlers of every reply; filled before connectToServer.
    ReplyDispatch& dispatch() { return dispatch_; }

    // Connects to the server of the settings on a thread of its own (up to the
    // connect time-out) and hands the outcome to the UI thread: with a
    // connection it sends the two start-up requests and calls `connected`;
    // without one the user is told and the program ends. UI thread.
    void connectToServer(std::function<void()> connected);

    // A text frame of one word; 0 when it was not sent (no connection, or a
    // text without a GBK form, which is refused rather than changed).
    int sendText(std::string_view word);
    // A field array of texts.
    int sendFields(const std::vector<std::string>& texts);
    // A field array of elements already in bytes (GBK texts, file contents).
    int sendElements(const std::vector<std::string>& elements);
    int queuedBytes();
    void disconnect();

private:
    void connectOutcome(bool open, const std::function<void()>& connected);

    ServerLink& link_;
    ReplyDispatch dispatch_;
    // While the connect is under way nothing else touches the link: a send
    // answers 0, as on a closed session, and a disconnect is left to the outcome.
    std::atomic<bool> connecting_{false};
    std::atomic<bool> dropped_{false};
};

// A text as the server reads it; nothing when it has no GBK form.
std::optional<std::string> wireText(std::string_view text);

}  // namespace vd::online
