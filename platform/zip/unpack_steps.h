// A test's view of an unpack's steps on disk: a hook called before each one,
// so that a test program can end itself there and show what a kill at that
// moment leaves. No hook: nothing is called.
#pragma once

#include <string>

namespace vd::zip {

// `step` says what is about to change, `path` where.
using StepHook = void (*)(const char* step, const std::string& path);

// Installs the hook (nullptr removes it); set it before any unpack starts.
void setStepHook(StepHook hook);
// Called by the unpack before each change on disk.
void beforeStep(const char* step, const std::string& path);

}  // namespace vd::zip
