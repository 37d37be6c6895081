/*
 * A handle packs a generation into its top 20 bits and the slot number plus one into its low 12
 * bits. Lookups check both, so handle 0 and stale handles find nothing. Removing a stream raises
 * the slot's generation and queues the slot at the back of a FIFO that add takes from first. Every
 * public method holds one mutex, and removal passes the table's reference out to the caller.
 */
#include "platform/audio/handle_table.h"

namespace vd::audio {
namespace {

constexpr std::uint32_t kGenerationMask = (1u << (32 - HandleTable::kSlotBits)) - 1;

StreamHandle makeHandle(std::uint32_t index, std::uint32_t generation) {
    // Index 0 with generation 0 gives handle 1, so 0 stays free to mean none; index 4 with
    // generation 3 gives (3 << 12) | 5 = 12293.
    return (generation << HandleTable::kSlotBits) | (index + 1);
}

}  // namespace

// Callers hold lock_. Slot number 0 and numbers past the table are rejected before the generation
// is compared.
long HandleTable::indexOf(StreamHandle handle) const {
    std::uint32_t number = handle & kSlots;
    if (number == 0 || number > slots_.size()) return -1;
    const Slot& slot = slots_[number - 1];
    if (!slot.stream || (handle >> kSlotBits) != slot.generation) return -1;
    return static_cast<long>(number - 1);
}

StreamHandle HandleTable::add(std::shared_ptr<Stream> stream) {
    std::lock_guard guard(lock_);
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.front();
        freeSlots_.pop_front();
    } else if (slots_.size() < kSlots) {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        return 0;
    }
    slots_[index].stream = std::move(stream);
    return makeHandle(index, slots_[index].generation);
}

std::shared_ptr<Stream> HandleTable::find(StreamHandle handle) const {
    std::lock_guard guard(lock_);
    long index = indexOf(handle);
    return index < 0 ? nullptr : slots_[static_cast<std::size_t>(index)].stream;
}

std::shared_ptr<Stream> HandleTable::remove(StreamHandle handle) {
    std::lock_guard guard(lock_);
    long index = indexOf(handle);
    if (index < 0) return nullptr;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    // Wraps within 20 bits.
    slot.generation = (slot.generation + 1) & kGenerationMask;
    freeSlots_.push_back(static_cast<std::uint32_t>(index));
    return std::move(slot.stream);
}

std::vector<std::shared_ptr<Stream>> HandleTable::removeAll() {
    std::lock_guard guard(lock_);
    std::vector<std::shared_ptr<Stream>> all;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].stream) continue;
        all.push_back(std::move(slots_[i].stream));
        slots_[i].generation = (slots_[i].generation + 1) & kGenerationMask;
        freeSlots_.push_back(i);
    }
    return all;
}

}  // namespace vd::audio
