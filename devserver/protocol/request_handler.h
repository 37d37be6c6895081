// Finds the handler of a request by its frame kind and first word (some words
// travel both ways, in different kinds) and runs it. Frames nobody handles,
// and requests that miss fields, get no answer and change nothing.
#pragma once

#include "devserver/protocol/replies.h"
#include "devserver/protocol/server_context.h"
#include "devserver/protocol/session.h"
#include "net/channel/message_frame.h"

#include <span>
#include <string>

namespace vd::devserver {

// The elements after the word, as the client sent them (GBK bytes).
using Arguments = std::span<const std::string>;

void handleFrame(const ServerContext& context, Session& session, const net::ReceivedFrame& frame, Replies& out);

}  // namespace vd::devserver
