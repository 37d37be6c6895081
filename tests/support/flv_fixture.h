// FLV files made by the tests: a stereo sine as AAC, with a small moving picture
// beside it when asked, as FLV songs usually carry one.
#pragma once

#include <string>

namespace vd::test {

// False when this FFmpeg lacks an encoder or the FLV muxer, or the writing fails.
bool writeFlv(const std::string& path, double seconds, double frequency, bool withVideo = true);

}  // namespace vd::test
