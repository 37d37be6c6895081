/*
 * Pulls the function name out of an external-call invoke request and builds the XML value replies
 * that go back.
 */
#include "platform/flash/external_call.h"

#include "common/text.h"

namespace vd::flash {

std::string invokedFunction(std::string_view request) {
    std::string_view text = trimBlanks(request);
    if (!text.starts_with("<invoke ") || !text.ends_with("</invoke>")) return {};
    std::string_view head = text.substr(0, text.find('>'));
    std::size_t at = head.find(" name=");
    if (at == std::string_view::npos) return {};
    std::string_view rest = head.substr(at + 6);
    if (rest.empty() || (rest.front() != '\'' && rest.front() != '"')) return {};
    std::size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos) return {};
    return std::string(rest.substr(1, close - 1));
}

std::string stringReply(std::string_view value) {
    std::string reply = "<string>";
    for (char c : value) {
        switch (c) {
        case '&': reply += "&amp;"; break;
        case '<': reply += "&lt;"; break;
        case '>': reply += "&gt;"; break;
        default: reply += c;
        }
    }
    return reply + "</string>";
}

std::string numberReply(double value) { return "<number>" + formatNumber(value) + "</number>"; }

}  // namespace vd::flash
