/*
 * Keeps one registry of covered windows and controls and gives each covered window a right-button
 * filter that looks up what was clicked in it. subclassWindowTree records the window and its
 * current controls. The window's filter, built once per window, checks the registry on every
 * event, sends covered targets to rightClickWindowProc and passes the rest to the filter that was
 * installed before it.
 */
#include "player/media/right_click_swallow.h"

namespace vd {

std::vector<SubclassRecord> subclassedWindows;

namespace {

// A plain linear search. cover refuses duplicates, so at most one record matches.
const SubclassRecord* recordOf(ComponentRef ref) {
    for (const SubclassRecord& record : subclassedWindows)
        if (record.window == ref) return &record;
    return nullptr;
}

bool cover(ComponentRef ref, const RightClickCallback& callback) {
    // A repeat call on the same window returns false here, so no second filter is chained onto it.
    if (recordOf(ref)) return false;
    subclassedWindows.push_back(SubclassRecord{ref, callback});
    return true;
}

}  // namespace

void subclassWindowTree(ui::Window& window, const RightClickCallback& callback) {
    const std::uint32_t windowId = window.id();
    if (cover(ComponentRef{windowId, 0}, callback)) {
        // Events on anything not covered go on to whatever filtered them before.
        window.rightButtonFilter = [windowId, previous = window.rightButtonFilter](
                                       ui::ButtonAction action, const ui::Control* on, ui::Point at) {
            // A null control means the event hit the window itself, which is recorded as control
            // 0.
            if (const SubclassRecord* record = recordOf(ComponentRef{windowId, on ? on->id() : 0}))
                return rightClickWindowProc(*record, action, at);
            // With no earlier filter, an uncovered event is reported as not handled.
            return previous && previous(action, on, at);
        };
    }
    // Each control needs only its record, because the window's filter looks controls up at event
    // time.
    for (ui::Control* control : window.controls()) cover(control->ref(), callback);
}

bool rightClickWindowProc(const SubclassRecord& record, ui::ButtonAction action, ui::Point at) {
    if (action == ui::ButtonAction::Press && record.callback) {
        // The copy keeps the function alive if adding records reallocates the vector that `record`
        // points into.
        RightClickCallback callback = record.callback;  // the callback may add records
        callback(at.x, at.y, 0);
    }
    // Every action returns true, not only a press, so no right-button event on a covered target
    // goes further.
    return true;
}

}  // namespace vd
