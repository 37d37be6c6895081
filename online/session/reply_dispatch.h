// Which handler a reply of the server reaches. Text replies are tested in the
// order their handlers were added, each by its first field or by its whole
// text; field arrays by their first element, and a field array whose first
// element names no handler is a catalogue page (the server sends pages without
// a word). The parts of the online client add their handlers before the
// session opens; from then on the tables are only read.
#pragma once

#include "online/session/reply.h"

#include <functional>
#include <string>
#include <vector>

namespace vd::online {

class ReplyDispatch {
public:
    using TextHandler = std::function<void(const TextReply&)>;
    using FieldsHandler = std::function<void(const FieldsReply&)>;

    // A text reply whose field 1 is `word`.
    void onText(std::string word, TextHandler handler);
    // A text reply that is exactly `text`, with nothing after it.
    void onWholeText(std::string text, TextHandler handler);
    // A field array whose element 1 is `word`.
    void onFields(std::string word, FieldsHandler handler);
    // A field array with any other element 1: every element is a song line.
    void onCataloguePage(FieldsHandler handler);

    // One frame, on the connection's worker thread; unknown text replies are ignored.
    void dispatchText(const TextReply& reply) const;
    void dispatchFields(const FieldsReply& reply) const;

private:
    struct TextEntry {
        std::string match;
        bool whole = false;
        TextHandler handler;
    };
    struct FieldsEntry {
        std::string word;
        FieldsHandler handler;
    };
    std::vector<TextEntry> text_;
    std::vector<FieldsEntry> fields_;
    FieldsHandler cataloguePage_;
};

}  // namespace vd::online
