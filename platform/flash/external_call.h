// The control's external-call forms: a request names a movie function as
// <invoke name="f" returntype="xml">...</invoke>, and the movie's answer comes
// back as one XML value (<string>text</string>, <number>n</number>, <undefined/>).
#pragma once

#include <string>
#include <string_view>

namespace vd::flash {

// The function a request invokes; empty when the request is not an invoke element.
std::string invokedFunction(std::string_view request);

// A text answer, with the XML special characters escaped.
std::string stringReply(std::string_view value);
std::string numberReply(double value);
inline constexpr std::string_view kUndefinedReply = "<undefined/>";

}  // namespace vd::flash
