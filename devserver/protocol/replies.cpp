/*
 * Converts UTF-8 reply texts to GBK and wraps them in text or field-array frames, which Replies
 * collects in order until take() hands them over. A failed conversion or payload gives an empty
 * frame, and add() drops empty frames, so a reply that cannot be encoded is not sent at all.
 */
#include "devserver/protocol/replies.h"

#include "common/gbk.h"
#include "net/channel/message_frame.h"

#include <optional>

namespace vd::devserver {

std::string textFrame(std::string_view utf8) {
    std::optional<std::string> bytes = gbk::fromUtf8(utf8);
    if (!bytes) return {};
    return net::frameHeader(net::FrameKind::Text, static_cast<std::uint32_t>(bytes->size())) + *bytes;
}

std::string fieldsFrame(const std::vector<std::string>& utf8Elements) {
    std::vector<std::string> elements;
    for (const std::string& e : utf8Elements) {
        std::optional<std::string> bytes = gbk::fromUtf8(e);
        if (!bytes) return {};
        elements.push_back(std::move(*bytes));
    }
    std::optional<std::string> payload = net::fieldArrayPayload(elements);
    // An empty element list also yields no frame.
    if (!payload || elements.empty()) return {};
    return net::frameHeader(net::FrameKind::FieldArray, static_cast<std::uint32_t>(payload->size())) + *payload;
}

void Replies::text(std::string_view utf8) { add(textFrame(utf8)); }

void Replies::fields(const std::vector<std::string>& utf8Elements) { add(fieldsFrame(utf8Elements)); }

void Replies::add(std::string frame) {
    if (!frame.empty()) frames_.push_back(std::move(frame));
}

std::vector<std::string> Replies::take() {
    std::vector<std::string> out;
    out.swap(frames_);
    return out;
}

}  // namespace vd::devserver
