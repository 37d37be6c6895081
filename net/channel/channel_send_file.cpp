#include "common/gbk.h"
#include "common/hooks.h"
#include "common/local_file.h"
#include "net/channel/message_channel.h"

namespace vd::net {
namespace {

// Chunk size, and the unconfirmed bytes above which the sender goes slow.
constexpr std::size_t kFileChunkBytes = 40960;
// In slow mode the sender gives up once this many bytes are unconfirmed.
constexpr int kFileGiveUpBytes = 819200;

std::string u32Bytes(std::uint32_t value) {
    std::string bytes;
    appendU32(bytes, value);
    return bytes;
}

}  // namespace

int MessageChannel::sendFile(const std::string& path) {
    OpenedLocalFile in = openLocalFile(path);
    if (!in.opened()) return 0;
    const std::uint64_t size = in.size;
    // The chunk frames carry sizes and offsets as 32-bit numbers.
    if (size == 0 || size > UINT32_MAX) return 0;
    std::optional<std::string> word = gbk::fromUtf8("文件传输");
    std::optional<std::string> name = gbk::fromUtf8(path);
    if (!word || !name) return 0;

    std::vector<std::string> elements{*word, *name, u32Bytes(static_cast<std::uint32_t>(size)), {}, {}, {}};
    std::uint32_t offset = 0;
    std::string chunk;
    do {
        const bool slow = queuedBytes() > static_cast<int>(kFileChunkBytes);
        if (slow) hooks::sleepMs(1);
        chunk.resize(slow ? 1 : kFileChunkBytes);
        std::int64_t got = in.readUpTo(chunk.data(), chunk.size());
        // The file got shorter since its size was taken; without this the loop would never end.
        if (got <= 0) return 0;
        chunk.resize(static_cast<std::size_t>(got));
        offset += static_cast<std::uint32_t>(chunk.size());
        elements[3] = u32Bytes(offset);
        elements[4] = u32Bytes(static_cast<std::uint32_t>(chunk.size()));
        elements[5] = chunk;
        int queued = 0;
        if (sendFileChunk(elements, queued) == 0) return 0;
        if (slow) {
            hooks::sleepMs(10);
            if (offset >= size) return 1;
            if (queuedBytes() > kFileGiveUpBytes) return 0;
        } else if (offset >= size) {
            return 1;
        }
    } while (offset < size);
    return 1;
}

}  // namespace vd::net
