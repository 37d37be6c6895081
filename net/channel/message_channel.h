// The message layer over the client transport: one session per object. Texts
// and field arrays go out as frames, handed over in pieces of at most 40,960
// bytes; received bytes are cut back into frames and each frame is handed to
// the text or field-array handler on the connection's worker thread.
#pragma once

#include "net/channel/message_frame.h"
#include "net/channel/session_table.h"
#include "net/critical_section.h"
#include "net/slot_link.h"
#include "net/transport/iocp_client.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vd::net {

// Receive buffer of every channel connection.
constexpr int kChannelReceiveSize = 40960;
// A sender finding more unconfirmed bytes than this pauses 1 ms between pieces.
constexpr int kPieceBrakeBytes = 409600;

class MessageChannel {
public:
    MessageChannel() = default;
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    // Sends the file as a run of file-chunk frames; 1 when all of it went out.
    int sendFile(const std::string& path);
    // Closes the transport and frees the session; no onClose follows. 0 without a session.
    int disconnect();
    // The session index 1..500, or 0.
    int connect(std::string_view host, int port, ChannelCallback onClose, TextCallback onText, FieldsCallback onFields,
                int param = 0);
    // One text frame of the given (GBK) bytes; 1 when every piece was posted.
    int sendText(std::string_view bytes, int& queued);
    int sendFileChunk(const std::vector<std::string>& elements, int& queued);
    // One field-array frame; an empty array sends nothing and gives 0.
    int sendFields(const std::vector<std::string>& elements, int& queued);
    int queuedBytes();
    bool isConnected();
    int setSessionValue(int value);
    int sessionValue();
    int sessionIndex();
    // The frame being delivered, when called from onText or onFields.
    std::string payload();
    int fields(std::vector<std::string>& out);

private:
    // The session of the link while it is still this channel's, else null.
    static SessionRecord* ownSession(const SlotRef& own);
    int sendFrame(FrameKind kind, std::string_view payload, int& queued);

    // Keeps the pieces of one frame together on the wire.
    CriticalSection channelLock;
    SlotLink link_;
    // The connection this channel made; it reaches nothing once the slot serves another.
    IocpClient transport_;
};

namespace detail {
// What the transport of a channel connection calls: the session (slot and the
// generation of its take) is the one the channel connected with.
void parseReceivedFrames(int session, std::uint32_t generation, int param, std::string_view received);
void onTransportClosed(int session, std::uint32_t generation, int param);
}  // namespace detail

}  // namespace vd::net
