// Stream handles: a slot number and a generation. A freed slot is taken again
// only after every other free slot, with the next generation, so an old handle
// finds nothing instead of someone else's stream.
#pragma once

#include "platform/audio/audio_types.h"
#include "platform/audio/stream.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace vd::audio {

class HandleTable {
public:
    // 0 when every slot is taken.
    StreamHandle add(std::shared_ptr<Stream> stream);
    std::shared_ptr<Stream> find(StreamHandle handle) const;
    // Takes the stream out; null for an unknown or stale handle.
    std::shared_ptr<Stream> remove(StreamHandle handle);
    std::vector<std::shared_ptr<Stream>> removeAll();

    static constexpr unsigned kSlotBits = 12;
    static constexpr std::uint32_t kSlots = (1u << kSlotBits) - 1;  // slot numbers 1..kSlots

private:
    struct Slot {
        std::uint32_t generation = 0;
        std::shared_ptr<Stream> stream;
    };
    // The slot index for a handle that names a live stream, or -1.
    long indexOf(StreamHandle handle) const;

    mutable std::mutex lock_;
    std::vector<Slot> slots_;
    std::deque<std::uint32_t> freeSlots_;
};

}  // namespace vd::audio
