/*
 * Runs chart jobs on a pool of spawned threads. Each job is tagged with a chart number, or with
 * kAlways. add queues a job and starts a thread only while fewer than maxThreads are running. Each
 * thread drains the queue, skipping jobs of older charts, and exits when the queue is empty.
 * chart_ starts at 0 and newChart pre-increments it, so real charts are numbered from 1 and never
 * equal kAlways.
 */
#include "online/albums/cover_fetches.h"

#include "common/hooks.h"
#include "common/settings.h"

#include <algorithm>

namespace vd::online {
namespace {
// The setting is clamped to 1..64, so 0 or a negative value still allows one thread.
int maxThreads() { return static_cast<int>(std::clamp(settings::integer("online.cover_threads"), 1LL, 64LL)); }
}  // namespace

std::uint64_t CoverFetches::newChart() {
    std::lock_guard hold(lock_);
    std::erase_if(jobs_, [&](const auto& job) { return job.first != kAlways; });
    return ++chart_;
}

bool CoverFetches::current(std::uint64_t chart) const {
    std::lock_guard hold(lock_);
    return chart == chart_;
}

void CoverFetches::post(std::uint64_t chart, std::function<void()> job) { add(chart, std::move(job)); }

void CoverFetches::postAlways(std::function<void()> job) { add(kAlways, std::move(job)); }

int CoverFetches::threads() const {
    std::lock_guard hold(lock_);
    return running_;
}

void CoverFetches::add(std::uint64_t chart, std::function<void()> job) {
    bool start = false;
    {
        std::lock_guard hold(lock_);
        // A job for a chart that is already stale is dropped at once and starts no thread.
        if (chart != kAlways && chart != chart_) return;
        jobs_.emplace_back(chart, std::move(job));
        // running_ is raised under the lock before spawning, so concurrent adds together never
        // start more threads than the bound.
        start = running_ < maxThreads();
        if (start) ++running_;
    }
    if (start) hooks::spawn([this] { run(); });
}

void CoverFetches::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard hold(lock_);
            while (!jobs_.empty() && jobs_.front().first != kAlways && jobs_.front().first != chart_) jobs_.pop_front();
            if (jobs_.empty()) {
                // The count drops under the same lock that saw the empty queue, so a job added
                // right after finds a free slot and spawns a new thread.
                --running_;
                return;
            }
            job = std::move(jobs_.front().second);
            jobs_.pop_front();
        }
        // Runs outside the lock, so long fetches do not block posting or newChart.
        job();
    }
}

}  // namespace vd::online
