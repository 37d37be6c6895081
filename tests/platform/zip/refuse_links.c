// A filesystem that makes no hard links (FAT, exFAT, many FUSE and SMB mounts),
// for tests: link() and linkat() fail with EPERM while refusing is on. Linked
// into a test, it is turned on by vedodor_refuse_links(1); preloaded into a
// program, it refuses from the start when VEDODOR_REFUSE_LINKS is set.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>

static int refusing = -1;  // -1: not decided yet

void vedodor_refuse_links(int on) { __atomic_store_n(&refusing, on ? 1 : 0, __ATOMIC_SEQ_CST); }

static int refuse(void) {
    int now = __atomic_load_n(&refusing, __ATOMIC_SEQ_CST);
    if (now < 0) {
        now = getenv("VEDODOR_REFUSE_LINKS") != NULL;
        int undecided = -1;
        __atomic_compare_exchange_n(&refusing, &undecided, now, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        now = __atomic_load_n(&refusing, __ATOMIC_SEQ_CST);
    }
    return now;
}

int link(const char* from, const char* to) {
    if (refuse()) {
        errno = EPERM;
        return -1;
    }
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
    return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (refuse()) {
        errno = EPERM;
        return -1;
    }
    int (*real)(int, const char*, int, const char*, int) =
        (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
    return real(fromDir, from, toDir, to, flags);
}
