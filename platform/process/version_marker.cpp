// Compiled into each program (never archived, so the linker keeps it): the
// version that file_version.h reads out of the executable's bytes.
#ifndef VEDODOR_VERSION
#error "VEDODOR_VERSION must name the version of the build"
#endif

extern "C" {
[[gnu::used, gnu::section(".vedodor_version")]] extern const char vedodorVersionMarker[] =
    "\x01VEDODOR-FILE-VERSION[" VEDODOR_VERSION "]";
}
