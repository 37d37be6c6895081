// What a channel connection's worker does with arrived bytes and with the end
// of the connection.
#include "net/channel/message_channel.h"
#include "net/net_settings.h"

#include <utility>

namespace vd::net::detail {

void parseReceivedFrames(int session, std::uint32_t generation, int param, std::string_view received) {
    if (session <= 0 || session > kSessionSlots || !sessions) return;
    SessionRecord& s = sessions[session];
    std::shared_ptr<const ChannelHandlers> handlers;
    int value = 0;
    FrameCutter cutter;
    {
        SectionHold hold(s.lock);
        if (s.generation.load() != generation) return;  // the slot serves another channel now
        handlers = s.handlers;
        value = s.sessionValue;
        cutter = std::exchange(s.pending, FrameCutter{});
    }
    bool sound = cutter.feed(received, FrameLimits(maxFrameLength(), maxFrameElements()), [&](ReceivedFrame&& frame) {
        std::shared_ptr<const std::string> payload;
        FieldArray fields;
        {
            // Kept for payload() and fields(), which read the last frame.
            SectionHold hold(s.lock);
            if (s.generation.load() != generation) return;
            payload = s.lastPayload = std::make_shared<const std::string>(std::move(frame.payload));
            if (frame.kind == FrameKind::FieldArray)
                fields = s.lastFields = FieldArray(payload, std::move(frame.elementStarts));
        }
        if (!handlers) return;
        if (frame.kind == FrameKind::FieldArray) {
            if (handlers->onFields) handlers->onFields(value, param, fields);
        } else if (handlers->onText) {
            handlers->onText(value, param, *payload);
        }
    });
    {
        SectionHold hold(s.lock);
        if (s.generation.load() == generation) s.pending = std::move(cutter);
    }
    // A broken stream ends the connection from this side: no callback, the session stays.
    if (!sound) tcpClients[session].close();
}

void onTransportClosed(int session, std::uint32_t generation, int param) {
    if (session <= 0 || session > kSessionSlots || !sessions) return;
    SessionRecord& s = sessions[session];
    {
        SectionHold hold(s.lock);
        if (s.generation.load() != generation) return;
        if (s.handlers && s.handlers->onClose) s.handlers->onClose(s.sessionValue, param);
        s.pending.clear();
        s.lastPayload.reset();
    }
    releaseSession(session, generation);
}

}  // namespace vd::net::detail
