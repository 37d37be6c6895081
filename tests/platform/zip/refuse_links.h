// Hard links refused while a RefusedLinks lives (see refuse_links.c); the
// environment that makes a started program refuse them too.
#pragma once

#include <string>
#include <vector>

extern "C" void vedodor_refuse_links(int on);

namespace vd::test {

struct RefusedLinks {
    explicit RefusedLinks(bool on = true) { vedodor_refuse_links(on); }
    ~RefusedLinks() { vedodor_refuse_links(0); }
    RefusedLinks(const RefusedLinks&) = delete;
    RefusedLinks& operator=(const RefusedLinks&) = delete;
};

// Entries for a started program's environment: the library preloaded (after
// the sanitizer's runtime, which must come first) and refusing.
inline std::vector<std::string> refusedLinksEnvironment() {
    return {"LD_PRELOAD=" VEDODOR_REFUSE_LINKS_PRELOAD, "VEDODOR_REFUSE_LINKS=1"};
}

}  // namespace vd::test
