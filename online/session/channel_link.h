// The server link over the networking module's message channel.
#pragma once

#include "net/channel/message_channel.h"
#include "online/session/server_link.h"

#include <atomic>
#include <functional>
#include <memory>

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
    bool idle() const;

private:
    // Where the channel's handlers hand frames: shared with them, so a worker
    // that is late with a frame finds it closed rather than a link gone.
    struct Delivery {
        std::atomic<const ReplyDispatch*> dispatch{nullptr};
        std::atomic<bool> closed{false};
        // Counts a frame from before the check of `closed` to its handler's end.
        std::atomic<int> inFlight{0};

        void deliver(const std::function<void(const ReplyDispatch&)>& hand);
    };

    net::MessageChannel channel_;
    std::shared_ptr<Delivery> delivery_;
};

}  // namespace vd::online
