// One compressed source decoded to interleaved stereo 16-bit frames at the
// engine's rate. Used by one thread at a time, except abort(). The decoding
// itself lives in the media module (media_module.h); a missing module makes
// every open fail.
#pragma once

#include "platform/audio/byte_source.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vd::audio {

class Decoder {
public:
    virtual ~Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // A local source; `nameHint` (a file name or empty) only helps to guess the format.
    // Null when it holds no decodable audio.
    static std::unique_ptr<Decoder> open(std::unique_ptr<ByteSource> source, const std::string& nameHint, int rate);
    // An http or https address, connected and its header read before this returns;
    // gives up after `timeout`. Null on failure or for any other kind of address.
    static std::unique_ptr<Decoder> openUrl(const std::string& url, std::int64_t offset, int rate,
                                            std::chrono::milliseconds timeout);

    virtual int rate() const = 0;
    // Frames of the whole stream; -1 when unknown (a URL whose server sent no length).
    // A local source's length is always its real one, counted when the container has none.
    virtual std::int64_t lengthFrames() const = 0;
    // True when the length is only a guess from the bitrate: a URL whose container
    // gives no length. Its real length is known when the stream ends.
    virtual bool lengthGuessed() const = 0;
    virtual bool seekable() const = 0;
    virtual bool isNetwork() const = 0;
    // The ID3v1 block of a local source, or empty.
    virtual const std::string& id3v1() const = 0;

    // Appends the next decoded frames to `out`; returns how many, 0 at the end or on failure.
    virtual std::size_t decode(std::vector<std::int16_t>& out) = 0;
    // The next decode() starts at `frame` (as near as the format allows).
    virtual bool seek(std::int64_t frame) = 0;
    // Any thread: a network read waiting now, and every later one, gives up.
    virtual void abort() = 0;

protected:
    Decoder() = default;
};

}  // namespace vd::audio
