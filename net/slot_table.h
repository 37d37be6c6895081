// The module's fixed tables (connections, sessions, servers): slots 1..N, taken
// by the first search that finds one free and past its hold-off. A released slot
// is passed over for a while so that threads of its last use can finish with it,
// and each take counts a generation, so a SlotLink to an earlier take reaches
// nothing.
#pragma once

#include "common/datetime.h"
#include "common/hooks.h"
#include "net/critical_section.h"
#include "net/slot_link.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace vd::net {

// What every record of a slot table carries first.
struct SlotState {
    int inUse = 0;
    DateTime lastChange{};  // last taken or released; the zero date for a slot never used
    std::atomic<std::uint32_t> generation{0};
};

// More than holdSeconds whole seconds since the slot last changed, or the clock
// was set back. A slot never used (the zero date) may always be taken.
inline bool holdOffPassed(const DateTime& lastChange, const DateTime& now, int holdSeconds) {
    if (lastChange == DateTime{}) return true;
    long long s = secondsBetween(lastChange, now);
    return s > holdSeconds || s < 0;
}

template <typename Record>
class SlotTable {
public:
    // Searches hold searchLock. The slot state of a record is guarded by its own
    // lock (recordLock), or by searchLock when the records have none. Both locks
    // must outlive the table.
    SlotTable(int slotCount, int holdOffSeconds, CriticalSection& searchLock,
              CriticalSection Record::*recordLock = nullptr)
        : slots_(slotCount), holdOffSeconds_(holdOffSeconds), searchLock_(searchLock), recordLock_(recordLock),
          records_(new Record[static_cast<std::size_t>(slotCount) + 1]) {}
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    int slotCount() const { return slots_; }
    // Index 0 is there but never used, so records()[i] is slot i.
    Record* records() { return records_.get(); }
    Record* find(int index) { return index >= 1 && index <= slots_ ? &records_[index] : nullptr; }
    // The record of the link while its generation is still the one linked, else null.
    Record* current(const SlotRef& ref) {
        Record* r = find(ref.index);
        return r && r->generation.load() == ref.generation ? r : nullptr;
    }

    // Takes the first slot not in use whose hold-off has passed and that busy (when
    // given) does not hold back: its index, or 0. The take's generation goes to *generation.
    int take(std::uint32_t* generation = nullptr, bool (*busy)(const Record&) = nullptr) {
        SectionHold search(searchLock_);
        const DateTime now = hooks::localNow();
        for (int i = 1; i <= slots_; ++i) {
            Record& r = records_[i];
            SectionHold hold(stateLock(r));
            if (r.inUse != 0 || (busy && busy(r)) || !holdOffPassed(r.lastChange, now, holdOffSeconds_)) continue;
            r.inUse = 1;
            r.lastChange = now;
            const std::uint32_t taken = r.generation.fetch_add(1) + 1;
            if (generation) *generation = taken;
            return i;
        }
        return 0;
    }

    // Frees a slot that is in use (and of that generation, when one is given); it
    // is held off from now on. False when it was left alone.
    bool release(int index, std::optional<std::uint32_t> generation = std::nullopt) {
        Record* r = find(index);
        if (!r) return false;
        SectionHold hold(stateLock(*r));
        if (r->inUse != 1 || (generation && r->generation.load() != *generation)) return false;
        markReleased(index);
        return true;
    }

    // Frees the slot whatever its state, and starts its hold-off.
    void markReleased(int index) {
        Record* r = find(index);
        if (!r) return;
        SectionHold hold(stateLock(*r));
        r->inUse = 0;
        r->lastChange = hooks::localNow();
    }

    // The lock that guards the record's slot state.
    CriticalSection& stateLock(Record& r) { return recordLock_ ? r.*recordLock_ : searchLock_; }

private:
    int slots_;
    int holdOffSeconds_;
    CriticalSection& searchLock_;
    CriticalSection Record::*recordLock_;
    std::unique_ptr<Record[]> records_;
};

}  // namespace vd::net
