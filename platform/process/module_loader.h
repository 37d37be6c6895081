// Modules that a program loads with dlopen on first use, so that it starts
// without the libraries behind them mapped. Each lies beside the program and
// hands out one table of functions, which starts with a ModuleHeader.
#pragma once

#include <cstddef>

namespace vd::process {

// What every module's table starts with, so that a module left by another
// build is refused instead of called with the wrong layout.
struct ModuleHeader {
    int version;
    std::size_t size;  // sizeof the table as the module was built
};

// Loads `file` from this program's own folder (never a path from input, never
// the library search path) and returns the table that its function `entry`
// gives, when that table's header is {version, size}. Null when the file is
// missing, is no library, has no such entry or comes from another build. A
// module once loaded stays for the life of the process; each call loads anew,
// so callers keep what it returns.
const void* loadModule(const char* file, const char* entry, int version, std::size_t size);

template <class Table>
const Table* loadModule(const char* file, const char* entry, int version) {
    return static_cast<const Table*>(loadModule(file, entry, version, sizeof(Table)));
}

}  // namespace vd::process
