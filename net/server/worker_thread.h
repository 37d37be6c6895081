// A thin owner of one thread handle, for the server's completion-port workers
// and its maintenance thread. Closing the handle lets the thread run on;
// join() is how its owner waits for it before freeing what it uses.
#pragma once

#include <cstdint>

namespace vd::net {

class WorkerThread {
public:
    using Procedure = void (*)(int parameter);

    WorkerThread() = default;
    ~WorkerThread() {
        if (handle_ > 0) close();
    }
    WorkerThread(WorkerThread&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    // Two owners of one handle would each close it.
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts procedure(parameter) on a new thread; its handle, or 0 when no
    // thread could be made. A handle already held is closed first. Only flags 0
    // is supported; others give 0.
    std::uint32_t start(Procedure procedure, int parameter, int creationFlags = 0);
    // Closes the handle and sets it to 0; the thread runs on.
    void close();
    // Waits until the thread has ended, then closes the handle. False without a
    // handle, and when called on that very thread (the handle is then kept).
    bool join();

    std::uint32_t handle() const { return handle_; }

private:
    std::uint32_t handle_ = 0;
};

// Handles open now, across all WorkerThread objects.
int openThreadHandles();

}  // namespace vd::net
