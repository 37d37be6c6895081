// Names one take of a table slot: the slot's index and the generation that take
// counted. Whoever holds a link to an earlier take finds the generation moved on
// and leaves the slot's new owner alone.
#pragma once

#include <atomic>
#include <cstdint>

namespace vd::net {

struct SlotRef {
    int index = 0;  // 0: no slot
    std::uint32_t generation = 0;
};

class SlotLink {
public:
    SlotLink() = default;
    SlotLink(const SlotLink& other) : packed_(other.packed_.load()) {}
    SlotLink& operator=(const SlotLink& other) {
        packed_.store(other.packed_.load());
        return *this;
    }

    // Index and generation are read and written as one.
    SlotRef get() const {
        std::uint64_t packed = packed_.load();
        return SlotRef{static_cast<int>(packed & 0xFFFFFFFFu), static_cast<std::uint32_t>(packed >> 32)};
    }
    void set(int index, std::uint32_t generation) {
        packed_.store((static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(index));
    }
    void set(const SlotRef& ref) { set(ref.index, ref.generation); }
    void clear() { packed_.store(0); }

private:
    std::atomic<std::uint64_t> packed_{0};
};

}  // namespace vd::net
