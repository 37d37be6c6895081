// Modules of our own (a library of calls into some large library of the
// system's) loaded with dlopen on first use, so that a program starts without
// the large library mapped. Each module exports one function giving its table
// of calls, which starts with `int version; std::size_t size;`.
#pragma once

#include <cstddef>

namespace vd::process {

namespace detail {
void* openBeside(const char* file);
void* symbol(void* module, const char* name);
void close(void* module);
}  // namespace detail

// The table of the module `file` beside this program (never a path from input,
// never the library search path), asked through its function `entry`. Null when
// the module is missing, cannot be loaded or comes from another build (its
// table's version or size differs). A module that answers stays loaded for the
// life of the process: its calls may run until the very end.
template <class Table, int Version>
const Table* loadModuleBeside(const char* file, const char* entry) {
    void* module = detail::openBeside(file);
    if (!module) return nullptr;
    auto* get = reinterpret_cast<const Table* (*)()>(detail::symbol(module, entry));
    const Table* table = get ? get() : nullptr;
    if (table && table->version == Version && table->size == sizeof(Table)) return table;
    detail::close(module);
    return nullptr;
}

}  // namespace vd::process
