#include "net/critical_section.h"

namespace vd::net {
namespace {

std::atomic<int> lastHandle{0};

}  // namespace

int CriticalSection::create() {
    // The mutex lives with the object, so "replacing" it only renames it: nothing
    // can be holding a lock that disappears under it.
    int fresh = ++lastHandle;
    handle_.store(fresh);
    return fresh;
}

bool CriticalSection::close() {
    handle_.store(0);
    return true;
}

}  // namespace vd::net
