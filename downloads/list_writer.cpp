/*
 * Runs one writer thread, started by the first post. The thread takes the newest waiting batch
 * under the lock and runs it unlocked. It then posts the batch's `written` callbacks to the UI
 * thread, where sequence numbers let idle() tell whether the last post has landed.
 */
#include "downloads/list_writer.h"

#include "platform/ui/loop.h"

#include <utility>

namespace vd::downloads {

// self_ points at this object; the writer's weak copy lets a posted note find the object gone once
// it is destroyed.
ListWriter::ListWriter() : self_(std::make_shared<ListWriter*>(this)) {}

ListWriter::~ListWriter() { close(); }

void ListWriter::post(std::function<void()> write, std::function<void()> then, std::function<void()> written) {
    if (closed_) return;
    const std::uint64_t seq = ++postedSeq_;
    {
        std::lock_guard hold(lock_);
        pending_.write = std::move(write);
        // Earlier `then` and `written` callbacks are kept and accumulate, so they run after the
        // newer write that replaced theirs.
        if (then) pending_.then.push_back(std::move(then));
        if (written) pending_.written.push_back(std::move(written));
        pending_.seq = seq;
    }
    wake_.notify_one();
    // A thread of its own rather than a one-shot one: it lives as long as the
    // list and the end joins it.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void ListWriter::setBeforeWrite(std::function<void()> hook) {
    std::lock_guard hold(lock_);
    beforeWrite_ = std::move(hook);
}

void ListWriter::close() {
    if (closed_) return;
    closed_ = true;
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ListWriter::run() {
    std::weak_ptr<ListWriter*> self = self_;
    std::unique_lock hold(lock_);
    for (;;) {
        // On a stop with a write still waiting, the write runs first; the loop ends only when
        // nothing waits.
        wake_.wait(hold, [this] { return pending_.write || stopping_; });
        if (!pending_.write) return;
        Batch batch = std::exchange(pending_, Batch{});
        // The hook is copied under the lock so that setBeforeWrite can change it meanwhile.
        std::function<void()> before = beforeWrite_;
        hold.unlock();
        if (before) before();
        batch.write();
        for (auto& then : batch.then) then();
        // The batch's seq is the newest seq posted, so writtenSeq_ equals postedSeq_ once the last
        // write's note arrives.
        ui::loop().post([self, seq = batch.seq, written = std::move(batch.written)]() mutable {
            if (auto writer = self.lock()) (*writer)->wrote(seq, written);
        });
        hold.lock();
    }
}

void ListWriter::wrote(std::uint64_t seq, std::vector<std::function<void()>>& written) {
    // Notes that arrive after close are dropped along with their callbacks.
    if (closed_) return;
    writtenSeq_ = seq;
    for (auto& w : written) w();
}

}  // namespace vd::downloads
