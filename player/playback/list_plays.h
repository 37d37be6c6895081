// Songs chosen from a list (the playlist tree, the album window, the catalogue)
// are handled one at a time, in the order they were chosen, off the UI thread:
// a handler may hold listPlayLock while it asks the user something, and the
// UI thread must never wait for that lock.
#pragma once

#include "common/serial_queue.h"
#include "platform/ui/worker_lock.h"

#include <functional>

namespace vd {

struct ListPlays {
    // Any thread; returns at once.
    void post(std::function<void()> handler) { queue.post(std::move(handler)); }

    SerialQueue queue;
    // Held while a list handler makes its song current.
    ui::WorkerLock listPlayLock{"listPlayLock"};
};

}  // namespace vd
