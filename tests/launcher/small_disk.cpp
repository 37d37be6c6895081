// Runs a program over a small disk of its own: in a mount namespace of its own,
// mounts a tmpfs of the given size over a folder, then leaves it as it is
// ("room"), fills it ("full") or makes it read-only ("read-only"), and executes
// the program in its place (same process, same environment):
//
//   small_disk <folder> <size> room|full|read-only <program> [arguments...]
//
// Says "skip <why>" on its error output and ends with 77 when no mount
// namespace can be had.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int skip(const std::string& what) {
    std::fprintf(stderr, "skip %s: %s\n", what.c_str(), std::strerror(errno));
    return 77;
}

void put(const char* file, const std::string& text) {
    int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

// A mount namespace of our own, where a mount is seen by no other process.
bool ownMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the right to it here, a user namespace of our own may give it.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        put("/proc/self/setgroups", "deny");
        put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string folder = argv[1], size = argv[2], mode = argv[3];
    if (!ownMountNamespace()) return skip("mount namespace");
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return skip("mount");
    if (mode == "full") {
        const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return 3;
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {}
        ::close(fd);
    } else if (mode == "read-only") {
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return skip("read-only");
    } else if (mode != "room") {
        return 2;
    }
    std::vector<char*> args(argv + 4, argv + argc);
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::fprintf(stderr, "exec %s: %s\n", args[0], std::strerror(errno));
    return 4;
}
