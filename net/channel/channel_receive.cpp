// What a channel connection's worker does with arrived bytes and with the end
// of the connection.
#include "net/channel/message_channel.h"
#include "net/net_settings.h"

#include <utility>

namespace vd::net::detail {

void parseReceivedFrames(int session, int param) {
    if (session <= 0 || session > kSessionSlots || !sessions) return;
    SessionRecord& s = sessions[session];
    const std::uint32_t generation = s.generation.load();
    ChannelCallback onText = nullptr;
    ChannelCallback onFields = nullptr;
    int value = 0;
    FrameCutter cutter;
    {
        SectionHold hold(s.lock);
        onText = s.onText;
        onFields = s.onFields;
        value = s.sessionValue;
        cutter = std::exchange(s.pending, FrameCutter{});
    }
    IocpClient& transport = tcpClients[session];
    std::string_view bytes = transport.receivedInPlace();
    bool sound = cutter.feed(bytes, FrameLimits(maxFrameLength(), maxFrameElements()), [&](ReceivedFrame&& frame) {
        ChannelCallback callback = nullptr;
        {
            SectionHold hold(s.lock);
            if (s.generation.load() != generation) return;  // the slot serves another channel now
            s.lastPayload = std::make_shared<const std::string>(std::move(frame.payload));
            if (frame.kind == FrameKind::FieldArray) {
                s.lastFields = FieldArray(s.lastPayload, std::move(frame.elementStarts));
                callback = onFields;
            } else {
                callback = onText;
            }
        }
        if (callback) callback(value, param);
    });
    {
        SectionHold hold(s.lock);
        if (s.generation.load() == generation) s.pending = std::move(cutter);
    }
    // A broken stream ends the connection from this side: no callback, the session stays.
    if (!sound) transport.close();
}

void onTransportClosed(int session, int param) {
    if (session <= 0 || session > kSessionSlots || !sessions) return;
    SessionRecord& s = sessions[session];
    std::uint32_t generation = 0;
    {
        SectionHold hold(s.lock);
        generation = s.generation.load();
        if (s.onClose) s.onClose(s.sessionValue, param);
        s.pending.clear();
        s.lastPayload.reset();
    }
    releaseSession(session, generation);
}

}  // namespace vd::net::detail
