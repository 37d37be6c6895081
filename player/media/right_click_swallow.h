// Right clicks swallowed on a window and on every control it has: a right-button
// press or release there never reaches them, and a press is reported to the
// callback given for them, if any. Controls added later are not covered.
#pragma once

#include "common/records.h"
#include "platform/ui/window.h"

#include <functional>
#include <vector>

namespace vd {

// x and y: the press position inside the window or control clicked; the third is always 0.
using RightClickCallback = std::function<void(int x, int y, int flags)>;

struct SubclassRecord {
    ComponentRef window;          // a window (control 0) or one of its controls
    RightClickCallback callback;  // empty: none
};

// One record per window or control covered, in the order they were covered; it only
// grows. UI thread only.
extern std::vector<SubclassRecord> subclassedWindows;

// Covers the window and each of its controls that has no record yet; those that
// have one keep their first record and callback. UI thread.
void subclassWindowTree(ui::Window& window, const RightClickCallback& callback);

// What a covered window or control does with a right-button event: a press calls
// the record's callback with the position; press and release are both swallowed.
bool rightClickWindowProc(const SubclassRecord& record, ui::ButtonAction action, ui::Point at);

}  // namespace vd
