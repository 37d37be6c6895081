/*
 * Builds replies from GBK frames by decoding them to UTF-8, replacing undecodable bytes. Fields
 * are read by position, counted from 1.
 */
#include "online/session/reply.h"

#include "common/gbk.h"
#include "common/text.h"

namespace vd::online {
namespace {
// The one empty text returned for any missing position, so callers can keep a reference; field(0)
// returns it too.
const std::string kNone;
}

const std::string& TextReply::field(std::size_t i) const {
    return i >= 1 && i <= fields.size() ? fields[i - 1] : kNone;
}

TextReply TextReply::fromGbk(std::string_view payload) {
    TextReply reply;
    reply.text = gbk::toUtf8Lossy(payload);
    // The split happens after decoding, so "|" is found in the UTF-8 text.
    reply.fields = splitText(reply.text, "|");
    return reply;
}

const std::string& FieldsReply::element(std::size_t i) const {
    return i >= 1 && i <= elements.size() ? elements[i - 1] : kNone;
}

FieldsReply FieldsReply::fromGbk(const std::vector<std::string>& gbkElements) {
    FieldsReply reply;
    reply.elements.reserve(gbkElements.size());
    for (const std::string& e : gbkElements) reply.elements.push_back(gbk::toUtf8Lossy(e));
    return reply;
}

}  // namespace vd::online
