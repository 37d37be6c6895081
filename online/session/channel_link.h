// The server link over the networking module's message channel.
#pragma once

#include "net/channel/message_channel.h"
#include "online/session/server_link.h"

#include <atomic>

namespace vd::online {

class ChannelLink final : public ServerLink {
public:
    ChannelLink();
    // Disconnect first: no frame may be under way.
    ~ChannelLink() override;
    ChannelLink(const ChannelLink&) = delete;
    ChannelLink& operator=(const ChannelLink&) = delete;

    bool connect(const std::string& host, int port, const ReplyDispatch& dispatch) override;
    int sendText(std::string_view bytes) override;
    int sendFields(const std::vector<std::string>& elements) override;
    void setSessionValue(int value) override;
    int queuedBytes() override;
    void disconnect() override;

private:
    // The channel calls plain functions with the number given to connect: it
    // names the link in a small table.
    static void onClose(int sessionValue, int number);
    static void onText(int sessionValue, int number);
    static void onFields(int sessionValue, int number);
    static ChannelLink* linkOf(int number);

    net::MessageChannel channel_;
    std::atomic<const ReplyDispatch*> dispatch_{nullptr};
    int number_ = 0;
};

}  // namespace vd::online
