/*
 * Turns a ResumeState into a small line-based text and back. The text is a magic first line
 * followed by url, validator and total lines, each ending in a newline. decodeResumeState accepts
 * only that exact layout, in that order, with nothing after it, and gives no state for anything
 * else.
 */
#include "platform/http/resume_state.h"

#include <charconv>
#include <string_view>

namespace vd::http {
namespace {

constexpr std::string_view kMagic = "vedodor-resume 1";

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string encodeResumeState(const ResumeState& state) {
    // Header values and URLs never hold line breaks; one that did would be dropped.
    std::string url = hasLineBreak(state.url) ? std::string() : state.url;
    std::string validator = hasLineBreak(state.validator) ? std::string() : state.validator;
    return std::string(kMagic) + "\nurl " + url + "\nvalidator " + validator + "\ntotal " +
           std::to_string(state.total) + "\n";
}

std::optional<ResumeState> decodeResumeState(const std::string& bytes) {
    std::string_view rest = bytes;
    auto nextLine = [&](std::string_view key) -> std::optional<std::string_view> {
        std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (key.empty()) return line;
        // The key must be followed by one space. The value is everything after that space and may
        // be empty, as an encoded empty validator is.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line[key.size()] != ' ') return std::nullopt;
        return line.substr(key.size() + 1);
    };
    auto magic = nextLine({});
    if (!magic || *magic != kMagic) return std::nullopt;
    auto url = nextLine("url");
    auto validator = nextLine("validator");
    auto total = nextLine("total");
    // A fifth line or any trailing bytes make the text no state.
    if (!url || !validator || !total || !rest.empty()) return std::nullopt;
    ResumeState state{std::string(*url), std::string(*validator), -1};
    auto [end, error] = std::from_chars(total->data(), total->data() + total->size(), state.total);
    // from_chars must use the whole value, so "10x", "+10" or an empty total fails. Values below
    // -1 are refused, since -1 itself means unknown.
    if (error != std::errc() || end != total->data() + total->size() || state.total < -1) return std::nullopt;
    return state;
}

}  // namespace vd::http
