/*
 * Linux process and file helpers built on /proc, signals and posix_spawn. Processes are listed
 * from the numeric entries of /proc, each with the executable its exe link points to. Liveness is
 * checked with signal 0, processes are killed with SIGKILL, and new ones start in their own
 * session. findFiles lists the regular files of a folder that match a case-insensitive wildcard
 * pattern.
 */
#include "platform/process/process.h"

#include "common/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vd::process {
namespace {

std::string readLink(const std::string& link) {
    std::string target(4096, '\0');
    // readlink does not end the text with a NUL and cuts it at 4096 bytes. A result of 0 or less,
    // as for a vanished process or a link this user may not read, gives an empty path.
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0) return {};
    target.resize(static_cast<std::size_t>(n));
    // A replaced executable reads "<path> (deleted)"; it is still that program.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return target;
}

bool allDigits(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool matches(const char* pattern, const char* name) {
    // Iterative wildcard match with backtracking to the last "*".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            // E.g. a*c against abxc: after a, the star first takes nothing. c fails against b and
            // then x, and matches on the last try.
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // Trailing stars match the empty rest, so a* matches a.
    return *pattern == '\0';
}

}  // namespace

std::vector<ProcessInfo> list() {
    std::vector<ProcessInfo> all;
    DIR* proc = ::opendir("/proc");
    if (!proc) return all;
    while (dirent* entry = ::readdir(proc)) {
        if (!allDigits(entry->d_name)) continue;
        // All-digit names are process ids. An id whose exe link cannot be read is still listed,
        // with an empty path.
        int id = std::atoi(entry->d_name);
        all.push_back(ProcessInfo{id, readLink(std::string("/proc/") + entry->d_name + "/exe")});
    }
    ::closedir(proc);
    // readdir gives no order, so the list is sorted by id.
    std::sort(all.begin(), all.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.id < b.id; });
    return all;
}

std::string executableOf(int id) {
    if (id <= 0) return {};
    return readLink("/proc/" + std::to_string(id) + "/exe");
}

bool exists(int id) {
    if (id <= 0) return false;
    // Signal 0 only checks and sends nothing. EPERM means the process exists but belongs to
    // another user.
    return ::kill(id, 0) == 0 || errno == EPERM;
}

bool runs(long long id, const std::string& executable) {
    // The id must fit an int to be a process id.
    if (id <= 0 || id > INT_MAX) return false;
    const std::string running = executableOf(static_cast<int>(id));
    if (running.empty()) return false;
    std::error_code ignored;
    // Both sides are resolved as far as the filesystem allows, so a symlink or relative path to
    // the same file still matches.
    return std::filesystem::weakly_canonical(running, ignored) ==
           std::filesystem::weakly_canonical(executable, ignored);
}

bool kill(int id) {
    if (id <= 0) return false;
    // True only when the signal was sent, not once the process has ended.
    return ::kill(id, SIGKILL) == 0;
}

int ownId() { return static_cast<int>(::getpid()); }

std::string ownExecutable() { return readLink("/proc/self/exe"); }

std::string ownFolder() { return paths::folder(ownExecutable()); }

int startDetached(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty folder keeps this process's working folder for the child.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: it outlives us and our terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    // argv[0] is the program path, the child gets this process's environment, and posix_spawn does
    // not search PATH.
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // 0 stands for failure, as no child gets id 0; the child is never waited for here.
    return rc == 0 ? static_cast<int>(pid) : 0;
}

std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    // An empty folder means the working folder.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !matches(pattern.c_str(), name.c_str())) continue;
        struct stat info {};
        // stat follows links, so a link to a file is listed and one to a folder is not. An entry
        // that cannot be stat'ed is skipped.
        if (::stat(paths::join(folder.empty() ? "." : folder, name).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // Names are sorted by byte value, so upper case comes before lower case.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vd::process
