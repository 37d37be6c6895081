// libFuzzer target for the frame cutter. The first input byte picks how the rest
// is cut into receives; whatever the cut, the frames delivered and whether the
// stream broke must match feeding it whole. Sanitizers catch any read outside
// the buffers.
#include "net/channel/message_frame.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxFrameLength = 64 * 1024;
constexpr std::size_t kMaxFrameElements = 64;

struct Outcome {
    std::vector<std::string> frames;  // kind byte, then payload
    bool broken = false;
    bool operator==(const Outcome&) const = default;
};

Outcome cut(std::string_view stream, std::uint8_t seed) {
    Outcome out;
    vd::net::FrameCutter cutter;
    auto deliver = [&](vd::net::ReceivedFrame&& frame) {
        std::string record(1, static_cast<char>(frame.kind));
        record += frame.payload;
        for (const std::string& f : frame.elements()) record += "|" + f;
        out.frames.push_back(std::move(record));
    };
    std::uint32_t state = seed;
    while (!stream.empty()) {
        std::size_t size = stream.size();
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            size = std::min<std::size_t>(size, 1 + (state >> 16) % (seed % 64 + 1));
        }
        if (!cutter.feed(stream.substr(0, size), {kMaxFrameLength, kMaxFrameElements}, deliver)) {
            out.broken = true;
            break;
        }
        stream.remove_prefix(size);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    if (cut(stream, 0) != cut(stream, data[0] | 1)) std::abort();
    (void)vd::net::decodeFieldArray(stream);
    return 0;
}
