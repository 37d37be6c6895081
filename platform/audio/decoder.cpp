/*
 * Two factories check their arguments and hand the work to the media module; when mediaModule()
 * gives null, both return null. open reads the ID3v1 block before passing the source on, so the
 * tag travels with the decoder.
 */
#include "platform/audio/decoder.h"

#include "platform/audio/media_module.h"
#include "platform/audio/url_policy.h"

namespace vd::audio {

std::unique_ptr<Decoder> Decoder::open(std::unique_ptr<ByteSource> source, const std::string& nameHint, int rate) {
    if (!source || rate <= 0) return nullptr;
    const MediaModule* media = mediaModule();
    if (!media) return nullptr;
    // Read before the source is moved away; readId3v1Block leaves the position where it was.
    std::string tag = readId3v1Block(*source);
    return media->open(std::move(source), nameHint, rate, std::move(tag));
}

std::unique_ptr<Decoder> Decoder::openUrl(const std::string& url, std::int64_t offset, int rate,
                                          std::chrono::milliseconds timeout) {
    // The address check comes first, so no module call is made for an address that is not
    // streamable.
    if (!isStreamableUrl(url) || offset < 0 || rate <= 0) return nullptr;
    const MediaModule* media = mediaModule();
    return media ? media->openUrl(url, offset, rate, timeout) : nullptr;
}

}  // namespace vd::audio
