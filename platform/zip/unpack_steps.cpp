/*
 * Keeps one process-wide hook pointer in an atomic, so installing it and calling it need no lock.
 */
#include "platform/zip/unpack_steps.h"

#include <atomic>

namespace vd::zip {
namespace {

std::atomic<StepHook> installed{nullptr};

}  // namespace

void setStepHook(StepHook hook) { installed.store(hook); }

void beforeStep(const char* step, const std::string& path) {
    if (StepHook hook = installed.load()) hook(step, path);
}

}  // namespace vd::zip
