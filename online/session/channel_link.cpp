#include "online/session/channel_link.h"

#include "online/session/reply_dispatch.h"

#include <array>

namespace vd::online {
namespace {

constexpr std::size_t kLinks = 16;
std::array<std::atomic<ChannelLink*>, kLinks> links{};

}  // namespace

ChannelLink::ChannelLink() {
    for (std::size_t i = 0; i < kLinks; ++i) {
        ChannelLink* none = nullptr;
        if (links[i].compare_exchange_strong(none, this)) {
            number_ = static_cast<int>(i) + 1;
            return;
        }
    }
}

ChannelLink::~ChannelLink() {
    if (number_ != 0) links[number_ - 1].store(nullptr);
}

ChannelLink* ChannelLink::linkOf(int number) {
    return number >= 1 && number <= static_cast<int>(kLinks) ? links[number - 1].load() : nullptr;
}

bool ChannelLink::connect(const std::string& host, int port, const ReplyDispatch& dispatch) {
    if (number_ == 0) return false;
    dispatch_ = &dispatch;
    closed_ = false;
    return channel_.connect(host, port, &ChannelLink::onClose, &ChannelLink::onText, &ChannelLink::onFields, number_) > 0;
}

// A closed session stays closed: the player never reconnects.
void ChannelLink::onClose(int, int) {}

void ChannelLink::deliver(const std::function<void(const ReplyDispatch&)>& hand) {
    ++inFlight_;
    const ReplyDispatch* dispatch = dispatch_.load();
    if (dispatch && !closed_.load()) hand(*dispatch);
    --inFlight_;
}

void ChannelLink::onText(int, int number) {
    ChannelLink* link = linkOf(number);
    if (!link) return;
    link->deliver([link](const ReplyDispatch& d) { d.dispatchText(TextReply::fromGbk(link->channel_.payload())); });
}

void ChannelLink::onFields(int, int number) {
    ChannelLink* link = linkOf(number);
    if (!link) return;
    link->deliver([link](const ReplyDispatch& d) {
        std::vector<std::string> elements;
        link->channel_.fields(elements);
        d.dispatchFields(FieldsReply::fromGbk(elements));
    });
}

int ChannelLink::sendText(std::string_view bytes) {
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
    closed_ = true;
    channel_.disconnect();
}

}  // namespace vd::online
