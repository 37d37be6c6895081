// What a stopped transfer needs to go on later: the URL, the validator that the
// server gave the file (a strong ETag or a Last-Modified date) and its size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vd::http {

struct ResumeState {
    std::string url;
    std::string validator;    // empty: the transfer cannot go on, only start again
    std::int64_t total = -1;  // -1: unknown
    bool operator==(const ResumeState&) const = default;
};

std::string encodeResumeState(const ResumeState& state);
// Empty for bytes that are not a resume state of this engine.
std::optional<ResumeState> decodeResumeState(const std::string& bytes);

}  // namespace vd::http
