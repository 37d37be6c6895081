/*
 * Adapts the message channel to ServerLink. connect stores the dispatch in a shared Delivery and
 * gives the channel handlers that decode each frame into a reply and pass it on through
 * Delivery::deliver. disconnect and the destructor set closed, after which deliver drops frames.
 * The inFlight counter lets idle tell whether a handler is still running.
 */
#include "online/session/channel_link.h"

#include "online/session/reply_dispatch.h"

namespace vd::online {
namespace {

// What the player passes as the channel's user value.
constexpr int kChannelParam = 1;

}  // namespace

ChannelLink::ChannelLink() : delivery_(std::make_shared<Delivery>()) {}

ChannelLink::~ChannelLink() { delivery_->closed = true; }

bool ChannelLink::connect(const std::string& host, int port, const ReplyDispatch& dispatch) {
    delivery_->dispatch = &dispatch;
    delivery_->closed = false;
    // A closed session stays closed: the player never reconnects.
    auto onClose = [](int, int) {};
    // The handlers capture the shared_ptr by value, so the Delivery stays alive as long as the
    // channel holds them, even after the link is gone.
    auto onText = [delivery = delivery_](int, int, std::string_view payload) {
        delivery->deliver([&](const ReplyDispatch& d) { d.dispatchText(TextReply::fromGbk(payload)); });
    };
    auto onFields = [delivery = delivery_](int, int, const net::FieldArray& fields) {
        delivery->deliver([&](const ReplyDispatch& d) { d.dispatchFields(FieldsReply::fromGbk(fields.toVector())); });
    };
    // Only a positive result from the channel counts as connected.
    return channel_.connect(host, port, onClose, onText, onFields, kChannelParam) > 0;
}

void ChannelLink::Delivery::deliver(const std::function<void(const ReplyDispatch&)>& hand) {
    // inFlight rises before closed is checked, so idle cannot report zero while a frame that
    // passed the check is still in its handler. A frame that read closed as false just before
    // disconnect is still handed on.
    ++inFlight;
    const ReplyDispatch* d = dispatch.load();
    if (d && !closed.load()) hand(*d);
    --inFlight;
}

bool ChannelLink::idle() const { return delivery_->inFlight.load() == 0; }

int ChannelLink::sendText(std::string_view bytes) {
    // The queued out-value is discarded; only the channel's send result is returned.
    int queued = 0;
    return channel_.sendText(bytes, queued);
}

int ChannelLink::sendFields(const std::vector<std::string>& elements) {
    int queued = 0;
    return channel_.sendFields(elements, queued);
}

void ChannelLink::setSessionValue(int value) { channel_.setSessionValue(value); }

int ChannelLink::queuedBytes() { return channel_.queuedBytes(); }

void ChannelLink::disconnect() {
    delivery_->closed = true;
    channel_.disconnect();
}

}  // namespace vd::online
