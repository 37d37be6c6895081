/*
 * Backs WorkerLock with a recursive mutex. In debug builds, lock() hands every call made on the UI
 * thread to a process-wide reporter before it waits; try_lock() skips that check.
 */
#include "platform/ui/worker_lock.h"

#include "platform/ui/loop.h"

#include <cstdio>
#include <cstdlib>

namespace vd::ui {
namespace {

std::mutex reporterLock;
UiWaitReporter currentReporter;

[[maybe_unused]] void report(const std::string& name) {
    UiWaitReporter reporter;
    {
        std::lock_guard guard(reporterLock);
        // The reporter is copied under the guard and called after it is released, so a reporter
        // that calls setUiWaitReporter never waits on reporterLock.
        reporter = currentReporter;
    }
    if (reporter) {
        reporter(name);
        return;
    }
    std::fprintf(stderr, "the UI thread waits for %s, which a worker may hold while it waits for the UI thread\n",
                 name.c_str());
    std::abort();
}

}  // namespace

void WorkerLock::checkNotOnUiThread() const {
#ifndef NDEBUG
    if (hasLoop() && loop().isUiThread()) report(name_);
#endif
}

void WorkerLock::lock() {
    checkNotOnUiThread();
    mutex_.lock();
}

// Never waits, so the UI thread may try it.
bool WorkerLock::try_lock() { return mutex_.try_lock(); }

void setUiWaitReporter(UiWaitReporter reporter) {
    std::lock_guard guard(reporterLock);
    currentReporter = std::move(reporter);
}

}  // namespace vd::ui
