// The bytes a local stream decodes from: a file from an offset to its end, or a
// copied block of memory from an offset to its end. Positions count from the offset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace vd::audio {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes at the current position; 0 at the end, -1 on a read error.
    virtual long read(std::uint8_t* to, long size) = 0;
    // Moves to `position` (0 = the offset); false outside 0..size().
    virtual bool seek(std::int64_t position) = 0;
    virtual std::int64_t tell() const = 0;
    virtual std::int64_t size() const = 0;

    // Null when the file cannot be opened, is no regular file (a folder, FIFO,
    // device) or the offset is not inside it. Never waits on a FIFO.
    static std::unique_ptr<ByteSource> file(const std::string& path, std::int64_t offset);
    // Null when the offset is not inside the block.
    static std::unique_ptr<ByteSource> memory(std::string_view bytes, std::int64_t offset);
};

// The 128-byte ID3v1 block at the end of the source, or empty when there is none.
std::string readId3v1Block(ByteSource& source);

}  // namespace vd::audio
