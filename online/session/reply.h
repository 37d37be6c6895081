// A reply of the server as the program reads it: decoded from GBK once, then
// split at "|" (a text reply) or taken element by element (a field array).
// Fields are read by position; one the reply lacks reads as the empty text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vd::online {

struct TextReply {
    std::string text;                 // the whole payload
    std::vector<std::string> fields;  // split at every "|"

    // Field i, counted from 1; the empty text for a field the reply does not have.
    const std::string& field(std::size_t i) const;
    std::size_t count() const { return fields.size(); }
    // Bytes that start no GBK character read as U+FFFD.
    static TextReply fromGbk(std::string_view payload);
};

struct FieldsReply {
    std::vector<std::string> elements;

    // Element i, counted from 1; the empty text for an element the reply does not have.
    const std::string& element(std::size_t i) const;
    std::size_t count() const { return elements.size(); }
    const std::string& word() const { return element(1); }
    static FieldsReply fromGbk(const std::vector<std::string>& elements);
};

}  // namespace vd::online
