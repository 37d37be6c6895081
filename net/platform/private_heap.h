// A private heap for I/O contexts and their buffers. It never throws: a request
// it cannot serve gives null. Whatever is still allocated goes with the heap.
#pragma once

#include <cstddef>
#include <mutex>

namespace vd::net::platform {

class PrivateHeap {
public:
    PrivateHeap() = default;
    ~PrivateHeap();
    PrivateHeap(const PrivateHeap&) = delete;
    PrivateHeap& operator=(const PrivateHeap&) = delete;

    // Null when the block cannot be had (also past the limit).
    void* allocate(std::size_t bytes, bool zeroed) noexcept;
    // Null is ignored, as is a block of another heap's making.
    void release(void* block) noexcept;

    std::size_t blocksInUse() const noexcept;
    std::size_t bytesInUse() const noexcept;
    // Refuse allocations that would take bytesInUse past this many bytes.
    void setLimit(std::size_t bytes) noexcept;

private:
    struct Header;
    mutable std::mutex lock_;
    Header* first_ = nullptr;
    std::size_t blocks_ = 0;
    std::size_t bytes_ = 0;
    std::size_t limit_ = static_cast<std::size_t>(-1);
};

}  // namespace vd::net::platform
