// The one connection of the player to the server, as the online client uses
// it. Frames carry GBK bytes; the session turns texts into them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vd::online {

class ReplyDispatch;

class ServerLink {
public:
    virtual ~ServerLink() = default;
    // Opens the connection; from then on every frame goes to `dispatch` on the
    // connection's worker thread. False when it could not be opened.
    virtual bool connect(const std::string& host, int port, const ReplyDispatch& dispatch) = 0;
    // 1 when the frame went out, 0 when not (no connection).
    virtual int sendText(std::string_view bytes) = 0;
    virtual int sendFields(const std::vector<std::string>& elements) = 0;
    virtual void setSessionValue(int value) = 0;
    // Bytes handed to the connection and not yet confirmed sent.
    virtual int queuedBytes() = 0;
    virtual void disconnect() = 0;
};

}  // namespace vd::online
