/*
 * Two ByteSource kinds behind factories: FileSource reads a stdio stream from a fixed file offset,
 * MemorySource reads its own copy of a string. Both count position_ from the offset, clamp each
 * read to what is left, and allow a seek to exactly size(). The file factory opens through
 * openLocalFile, turns the descriptor into a FILE, measures the file and positions at the offset.
 * readId3v1Block seeks to the last 128 bytes and then puts the position back.
 */
#include "platform/audio/byte_source.h"

#include "common/local_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace vd::audio {
namespace {

class FileSource final : public ByteSource {
public:
    FileSource(std::FILE* file, std::int64_t offset, std::int64_t size) : file_(file), offset_(offset), size_(size) {}
    // The FILE owns the descriptor handed to fdopen, so closing it releases both.
    ~FileSource() override { std::fclose(file_); }

    long read(std::uint8_t* to, long size) override {
        // Clamped to what is left: size_ 1000, position 990 and a request of 4096 give 10.
        long wanted = static_cast<long>(std::min<std::int64_t>(size, size_ - position_));
        if (wanted <= 0) return 0;
        std::size_t got = std::fread(to, 1, static_cast<std::size_t>(wanted), file_);
        // A short count without an error just means the end; -1 only when nothing came and the
        // stream reports an error.
        if (got == 0 && std::ferror(file_)) return -1;
        position_ += static_cast<std::int64_t>(got);
        return static_cast<long>(got);
    }
    bool seek(std::int64_t position) override {
        if (position < 0 || position > size_) return false;
        // The file position is offset_ plus the source position.
        if (fseeko(file_, static_cast<off_t>(offset_ + position), SEEK_SET) != 0) return false;
        position_ = position;
        return true;
    }
    std::int64_t tell() const override { return position_; }
    std::int64_t size() const override { return size_; }

private:
    std::FILE* file_;
    std::int64_t offset_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    long read(std::uint8_t* to, long size) override {
        // The same clamp as the file source, against the copied block.
        long wanted = static_cast<long>(std::min<std::int64_t>(size, this->size() - position_));
        if (wanted <= 0) return 0;
        std::memcpy(to, bytes_.data() + position_, static_cast<std::size_t>(wanted));
        position_ += wanted;
        return wanted;
    }
    bool seek(std::int64_t position) override {
        if (position < 0 || position > size()) return false;
        position_ = position;
        return true;
    }
    std::int64_t tell() const override { return position_; }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    std::string bytes_;
    std::int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> ByteSource::file(const std::string& path, std::int64_t offset) {
    if (offset < 0) return nullptr;
    // A FIFO with no writer never holds the worker, and only a regular file is decoded.
    OpenedLocalFile opened = openLocalFile(path);
    if (!opened.opened()) return nullptr;
    std::FILE* f = ::fdopen(opened.fd(), "rb");
    if (!f) return nullptr;
    // Released only once fdopen has succeeded, so from then on only the FILE owns the descriptor.
    opened.release();
    std::int64_t total = -1;
    // The total is found by seeking to the end; a failure leaves -1 and is rejected below.
    if (fseeko(f, 0, SEEK_END) == 0) total = ftello(f);
    // The offset must lie strictly inside, so an empty file or an offset equal to the total gives
    // null.
    if (total < 0 || offset >= total || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<FileSource>(f, offset, total - offset);
}

std::unique_ptr<ByteSource> ByteSource::memory(std::string_view bytes, std::int64_t offset) {
    // Only the bytes from the offset to the end of the block are read, never past it.
    if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size())) return nullptr;
    // The bytes from the offset on are copied, so the source does not depend on the caller's
    // buffer.
    return std::make_unique<MemorySource>(std::string(bytes.substr(static_cast<std::size_t>(offset))));
}

std::string readId3v1Block(ByteSource& source) {
    constexpr long kBlock = 128;
    // The position is restored on every path, found tag or not.
    std::int64_t back = source.tell();
    std::string block;
    // The source needs at least 128 bytes; a short read or a block not starting "TAG" leaves the
    // result empty.
    if (source.size() >= kBlock && source.seek(source.size() - kBlock)) {
        block.resize(kBlock);
        if (source.read(reinterpret_cast<std::uint8_t*>(block.data()), kBlock) != kBlock || !block.starts_with("TAG"))
            block.clear();
    }
    source.seek(back);
    return block;
}

}  // namespace vd::audio
