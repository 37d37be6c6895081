#include "platform/shell/open.h"

#include "common/paths.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vd::shell {
namespace {

std::mutex openerLock;
Opener currentOpener;

bool spawnOpener(const std::string& target) {
    // xdg-open hands the target on and ends soon; a small thread reaps it.
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool open(const std::string& target) {
    Opener opener;
    {
        std::lock_guard guard(openerLock);
        opener = currentOpener;
    }
    return opener ? opener(target) : spawnOpener(target);
}

}  // namespace

bool openUrl(const std::string& url) {
    if (!paths::isNetworkPath(url)) return false;
    return open(url);
}

bool openPath(const std::string& path) {
    if (path.empty()) return false;
    // A relative name starting with "-" would read as an option.
    return open(path.front() == '-' ? "./" + path : path);
}

void setOpener(Opener opener) {
    std::lock_guard guard(openerLock);
    currentOpener = std::move(opener);
}

}  // namespace vd::shell
