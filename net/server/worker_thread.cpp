/*
 * Keeps every started std::thread in one process-wide map keyed by a counting handle, so a
 * WorkerThread holds only a number. start adds an entry, close removes it and detaches the thread,
 * and join removes it and waits; a handle whose entry is gone finds nothing.
 */
#include "net/server/worker_thread.h"

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace vd::net {
namespace {

// Handles are counted from 1 and never reused, so a stale one names nothing.
struct ThreadTable {
    std::mutex lock;
    std::uint32_t lastHandle = 0;
    std::unordered_map<std::uint32_t, std::thread> threads;

    std::thread take(std::uint32_t handle) {
        std::lock_guard guard(lock);
        auto it = threads.find(handle);
        // A handle already closed or joined gives an empty, unjoinable thread.
        if (it == threads.end()) return {};
        std::thread t = std::move(it->second);
        threads.erase(it);
        return t;
    }
};

// Never destroyed: threads still running at exit may hold handles.
ThreadTable& threadTable() {
    static auto* table = new ThreadTable;
    return *table;
}

}  // namespace

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // Closing the held handle first detaches that thread, so this object ends up owning only
        // other's.
        if (handle_ > 0) close();
        handle_ = other.handle_;
        other.handle_ = 0;
    }
    return *this;
}

std::uint32_t WorkerThread::start(Procedure procedure, int parameter, int creationFlags) {
    if (handle_ > 0) close();
    if (!procedure || creationFlags != 0) return 0;
    std::thread t;
    // std::thread throws std::system_error when no thread can be made, and the caller then gets
    // handle 0.
    try {
        t = std::thread(procedure, parameter);
    } catch (const std::system_error&) {
        return 0;
    }
    ThreadTable& table = threadTable();
    std::lock_guard guard(table.lock);
    // Handles start at 1 and only grow, so 0 keeps meaning no handle.
    std::uint32_t handle = ++table.lastHandle;
    table.threads.emplace(handle, std::move(t));
    handle_ = handle;
    return handle;
}

void WorkerThread::close() {
    std::thread t = threadTable().take(handle_);
    if (t.joinable()) t.detach();
    handle_ = 0;
}

bool WorkerThread::join() {
    if (handle_ == 0) return false;
    ThreadTable& table = threadTable();
    std::thread t;
    {
        std::lock_guard guard(table.lock);
        auto it = table.threads.find(handle_);
        if (it != table.threads.end()) {
            // A thread cannot join itself; the entry and handle_ are left as they are.
            if (it->second.get_id() == std::this_thread::get_id()) return false;
            t = std::move(it->second);
            table.threads.erase(it);
        }
    }
    handle_ = 0;
    if (!t.joinable()) return false;
    t.join();
    return true;
}

int openThreadHandles() {
    ThreadTable& table = threadTable();
    std::lock_guard guard(table.lock);
    return static_cast<int>(table.threads.size());
}

}  // namespace vd::net
