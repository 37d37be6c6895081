/*
 * Serves blocks from malloc or calloc, each placed behind a Header that links it into a doubly
 * linked list headed by first_, while one mutex guards the list and the block and byte counts.
 * allocate checks the limit before the system allocation and again after it, because the lock is
 * not held while malloc runs. release unlinks and frees only blocks whose header names this heap,
 * and the destructor frees whatever is still on the list.
 */
#include "net/platform/private_heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vd::net::platform {

// Sits before every block; the list lets the heap free what is left when it
// goes, and lets release() refuse pointers it did not hand out.
struct alignas(std::max_align_t) PrivateHeap::Header {
    PrivateHeap* owner;
    Header* previous;
    Header* next;
    std::size_t size;
};

PrivateHeap::~PrivateHeap() {
    Header* h = first_;
    while (h) {
        Header* next = h->next;
        std::free(h);
        h = next;
    }
}

void* PrivateHeap::allocate(std::size_t bytes, bool zeroed) noexcept {
    // Keeps sizeof(Header) + bytes from wrapping; with bytes near SIZE_MAX the sum would otherwise
    // come out as a tiny block.
    if (bytes > SIZE_MAX - sizeof(Header)) return nullptr;
    {
        std::lock_guard guard(lock_);
        // The test is bytes_ > limit_ - bytes rather than bytes_ + bytes > limit_, so nothing can
        // overflow; the first test has already ensured bytes <= limit_, so the subtraction cannot
        // wrap either.
        if (bytes > limit_ || bytes_ > limit_ - bytes) return nullptr;
    }
    std::size_t total = sizeof(Header) + bytes;
    auto* h = static_cast<Header*>(zeroed ? std::calloc(1, total) : std::malloc(total));
    if (!h) return nullptr;
    std::lock_guard guard(lock_);
    if (bytes_ > limit_ - bytes) {  // the limit moved meanwhile
        std::free(h);
        return nullptr;
    }
    h->owner = this;
    h->previous = nullptr;
    h->next = first_;
    h->size = bytes;
    if (first_) first_->previous = h;
    first_ = h;
    ++blocks_;
    bytes_ += bytes;
    // The caller gets the memory just past the header, and alignas(std::max_align_t) on Header
    // keeps that memory aligned the way malloc's own blocks are.
    return h + 1;
}

void PrivateHeap::release(void* block) noexcept {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    std::lock_guard guard(lock_);
    // A header that names another heap (or none) returns here without touching any list or count.
    if (h->owner != this) return;
    h->owner = nullptr;
    if (h->previous) h->previous->next = h->next;
    else first_ = h->next;
    if (h->next) h->next->previous = h->previous;
    --blocks_;
    bytes_ -= h->size;
    std::free(h);
}

std::size_t PrivateHeap::blocksInUse() const noexcept {
    std::lock_guard guard(lock_);
    return blocks_;
}

std::size_t PrivateHeap::bytesInUse() const noexcept {
    std::lock_guard guard(lock_);
    return bytes_;
}

void PrivateHeap::setLimit(std::size_t bytes) noexcept {
    std::lock_guard guard(lock_);
    limit_ = bytes;
}

}  // namespace vd::net::platform
