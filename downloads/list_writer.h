// The thread that puts the download list on disk, so that no event of a
// transfer waits on the UI thread for a file to reach the disk. Only the
// newest list waiting is written: a burst of changes costs one write. What
// must follow the list (a new task's transfer, the files of a deleted task)
// follows the write of a list that holds the change.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vd::downloads {

class ListWriter {
public:
    ListWriter();
    // Writes what waits, then ends the thread.
    ~ListWriter();
    ListWriter(const ListWriter&) = delete;
    ListWriter& operator=(const ListWriter&) = delete;

    // UI thread; returns at once. `write` replaces a write still waiting. Once it
    // or a newer one has run, `then` runs on the writer and `written` on the UI
    // thread, unless the writer was closed by then.
    void post(std::function<void()> write, std::function<void()> then, std::function<void()> written);
    // UI thread: waits for every write posted, then ends the thread. Later posts
    // are dropped, and no `written` runs any more.
    void close();
    bool closed() const { return closed_; }
    // UI thread: every write posted has run, and so has its `written`.
    bool idle() const { return closed_ || writtenSeq_ == postedSeq_; }

    // Runs on the writer thread before each write; tests hold the writer with it.
    void setBeforeWrite(std::function<void()> hook);

private:
    struct Batch {
        std::function<void()> write;
        std::vector<std::function<void()>> then;
        std::vector<std::function<void()>> written;
        std::uint64_t seq = 0;
    };
    void run();
    void wrote(std::uint64_t seq, std::vector<std::function<void()>>& written);

    std::mutex lock_;  // never held while writing
    std::condition_variable wake_;
    Batch pending_;
    bool stopping_ = false;
    std::function<void()> beforeWrite_;
    std::thread thread_;

    // The UI thread's own.
    bool closed_ = false;
    std::uint64_t postedSeq_ = 0;
    std::uint64_t writtenSeq_ = 0;
    // The writer's notes to the UI thread reach it only while it lives.
    std::shared_ptr<ListWriter*> self_;
};

}  // namespace vd::downloads
