// The server link over the networking module's message channel.
#pragma once

#include "net/channel/message_channel.h"
#include "online/session/server_link.h"

#include <atomic>
#include <functional>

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
    // No frame is handed on after this returns; one under way may still run (idle tells).
    void disconnect() override;
    // No frame is being handed to the dispatch now.
    bool idle() const { return inFlight_.load() == 0; }

private:
    // The channel calls plain functions with the number given to connect: it
    // names the link in a small table.
    static void onClose(int sessionValue, int number);
    static void onText(int sessionValue, int number);
    static void onFields(int sessionValue, int number);
    static ChannelLink* linkOf(int number);

    net::MessageChannel channel_;
    // Counts a frame from before the check of `closed_` to its handler's end.
    void deliver(const std::function<void(const ReplyDispatch&)>& hand);

    std::atomic<const ReplyDispatch*> dispatch_{nullptr};
    std::atomic<bool> closed_{false};
    std::atomic<int> inFlight_{0};
    int number_ = 0;
};

}  // namespace vd::online
