/*
 * Registration appends to the tables. Dispatch walks them in order and calls only the first
 * matching handler.
 */
#include "online/session/reply_dispatch.h"

namespace vd::online {

void ReplyDispatch::onText(std::string word, TextHandler handler) {
    text_.push_back({std::move(word), false, std::move(handler)});
}

void ReplyDispatch::onWholeText(std::string text, TextHandler handler) {
    text_.push_back({std::move(text), true, std::move(handler)});
}

void ReplyDispatch::onFields(std::string word, FieldsHandler handler) {
    fields_.push_back({std::move(word), std::move(handler)});
}

void ReplyDispatch::onCataloguePage(FieldsHandler handler) { cataloguePage_ = std::move(handler); }

void ReplyDispatch::dispatchText(const TextReply& reply) const {
    for (const TextEntry& entry : text_) {
        // A whole-text entry compares the entire text; any other entry compares field 1. So "结果|x"
        // matches the word "结果" but not the whole text "结果".
        bool matches = entry.whole ? reply.text == entry.match : reply.field(1) == entry.match;
        if (!matches) continue;
        entry.handler(reply);
        return;
    }
}

void ReplyDispatch::dispatchFields(const FieldsReply& reply) const {
    // An empty field array reaches no handler, not even the catalogue page handler.
    if (reply.count() == 0) return;
    for (const FieldsEntry& entry : fields_) {
        if (reply.word() != entry.word) continue;
        entry.handler(reply);
        return;
    }
    // Reached only when no word matched; with no catalogue page handler set, the reply is dropped.
    if (cataloguePage_) cataloguePage_(reply);
}

}  // namespace vd::online
