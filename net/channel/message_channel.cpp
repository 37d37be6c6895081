/*
 * Ties each MessageChannel to one slot of the shared session table. connect takes a slot, records
 * its index and generation in the link, installs the handlers under the slot's lock, and then
 * connects the transport with callbacks that carry that slot and generation. Every other method
 * first asks ownSession whether the slot still belongs to this link, so a channel whose slot was
 * released and taken again reaches nothing. Sends build a frame header and hand header and payload
 * to the transport in pieces under channelLock.
 */
#include "net/channel/message_channel.h"

#include "common/hooks.h"

namespace vd::net {

SessionRecord* MessageChannel::ownSession(const SlotRef& own) {
    return sessionSlots ? sessionSlots->current(own) : nullptr;
}

int MessageChannel::connect(std::string_view host, int port, ChannelCallback onClose, TextCallback onText,
                            FieldsCallback onFields, int param) {
    // Reconnecting first ends the old session through disconnect, so no onClose is called for it.
    if (link_.get().index > 0) disconnect();
    std::uint32_t generation = 0;
    int index = allocateSession(&generation);
    // Index 0 means no slot was free; nothing is linked or connected.
    if (index == 0) return 0;
    link_.set(index, generation);

    SessionRecord& s = sessions[index];
    {
        // Ready before the transport exists, so the first bytes already find their callbacks.
        SectionHold hold(s.lock);
        s.handlers = std::make_shared<const ChannelHandlers>(
            ChannelHandlers{std::move(onClose), std::move(onText), std::move(onFields)});
        s.param = param;
        s.pending.clear();
        s.lastPayload.reset();
    }
    IocpClient& transport = tcpClients[index];
    // Both callbacks capture index and generation, so events that arrive after the slot has been
    // released and taken again fail the generation check in detail and are dropped.
    auto closed = [index, generation](int, int userValue) { detail::onTransportClosed(index, generation, userValue); };
    auto received = [index, generation](int, int userValue, std::string_view bytes) {
        detail::parseReceivedFrames(index, generation, userValue, bytes);
    };
    if (transport.connect(host, port, closed, received, param, index) == 0) {
        // The slot goes back and the link is cleared, so later calls on this channel find no
        // session.
        releaseSession(index, generation);
        link_.clear();
        return 0;
    }
    transport.setSession(index);
    transport.setReceiveBufferSize(kChannelReceiveSize);
    transport_ = transport;
    return index;
}

int MessageChannel::disconnect() {
    SlotRef own = link_.get();
    if (own.index <= 0) return 0;
    if (ownSession(own)) {
        transport_.close();
        releaseSession(own.index, own.generation);
    }
    link_.clear();
    return 1;
}

int MessageChannel::sendFrame(FrameKind kind, std::string_view payload, int& queued) {
    SlotRef own = link_.get();
    // The check keeps header plus payload within 32 bits, so the length fits its field and
    // frameLength cannot wrap.
    if (!ownSession(own) || payload.size() > UINT32_MAX - kFrameHeaderSize) return 0;
    SectionHold hold(channelLock);
    // Header and payload go to the transport where they lie; it copies only what
    // the socket does not take at once.
    const std::string header = frameHeader(kind, static_cast<std::uint32_t>(payload.size()));
    const std::size_t frameLength = header.size() + payload.size();
    std::size_t at = 0;  // always where a piece begins
    // Example: for a 100-byte payload, at starts at 0 and rest holds the 10-byte header and the
    // whole payload; if the transport takes 50, at becomes 50 and the next round sends the payload
    // from offset 40.
    while (at < frameLength) {
        std::string_view rest[2];
        if (at < header.size()) {
            rest[0] = std::string_view(header).substr(at);
            rest[1] = payload;
        } else {
            rest[0] = payload.substr(at - header.size());
        }
        std::size_t handed = 0;
        const int sent = transport_.sendPieces(rest, kFramePieceSize, queued, handed);
        // A failure before any byte of the frame was taken leaves the stream intact, so the
        // connection stays open.
        if (sent == 0) {
            // Some of the frame is on the wire; whatever followed it would be read as garbage.
            if (at + handed > 0) transport_.close();
            return 0;
        }
        at += handed;
        // The pause comes only between pieces of an unfinished frame, and only while more than
        // 409,600 bytes wait unconfirmed.
        if (at < frameLength && queued > kPieceBrakeBytes) hooks::sleepMs(1);
    }
    return 1;
}

int MessageChannel::sendText(std::string_view bytes, int& queued) { return sendFrame(FrameKind::Text, bytes, queued); }

int MessageChannel::sendFields(const std::vector<std::string>& elements, int& queued) {
    // Checked before encoding, so an unlinked channel builds no payload; sendFrame checks the
    // session again.
    if (elements.empty() || !ownSession(link_.get())) return 0;
    std::optional<std::string> payload = fieldArrayPayload(elements);
    return payload ? sendFrame(FrameKind::FieldArray, *payload, queued) : 0;
}

int MessageChannel::sendFileChunk(const std::vector<std::string>& elements, int& queued) {
    if (elements.empty() || !ownSession(link_.get())) return 0;
    std::optional<std::string> payload = fieldArrayPayload(elements);
    return payload ? sendFrame(FrameKind::FileChunk, *payload, queued) : 0;
}

int MessageChannel::queuedBytes() { return ownSession(link_.get()) ? transport_.queuedBytes() : 0; }

bool MessageChannel::isConnected() { return ownSession(link_.get()) && transport_.isConnected(); }

int MessageChannel::setSessionValue(int value) {
    SessionRecord* s = ownSession(link_.get());
    if (!s) return 0;
    SectionHold hold(s->lock);
    s->sessionValue = value;
    return 1;
}

int MessageChannel::sessionValue() {
    SessionRecord* s = ownSession(link_.get());
    if (!s) return 0;
    SectionHold hold(s->lock);
    return s->sessionValue;
}

int MessageChannel::sessionIndex() {
    SlotRef own = link_.get();
    SessionRecord* s = ownSession(own);
    if (!s) return 0;
    SectionHold hold(s->lock);
    return own.index;
}

std::string MessageChannel::payload() {
    SessionRecord* s = ownSession(link_.get());
    if (!s) return {};
    SectionHold hold(s->lock);
    // Empty before the first frame arrives and after the transport closed, because
    // onTransportClosed resets lastPayload.
    return s->lastPayload ? *s->lastPayload : std::string();
}

int MessageChannel::fields(std::vector<std::string>& out) {
    SessionRecord* s = ownSession(link_.get());
    if (!s) return 0;
    SectionHold hold(s->lock);
    // Copies the elements of the last field array out of its shared payload; fields does this
    // while holding the slot's lock.
    out = s->lastFields.toVector();
    return 1;
}

}  // namespace vd::net
