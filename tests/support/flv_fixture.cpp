/*
 * Writes an FLV test file through devserver's tone writer, with AAC audio of the asked length and
 * pitch and optional video.
 */
#include "tests/support/flv_fixture.h"

#include "devserver/content/tone_file.h"

namespace vd::test {

bool writeFlv(const std::string& path, double seconds, double frequency, bool withVideo) {
    return devserver::writeToneFile(
        path,
        devserver::ToneSpec{
            .container = "flv", .encoder = "aac", .seconds = seconds, .frequency = frequency, .withVideo = withVideo});
}

}  // namespace vd::test
