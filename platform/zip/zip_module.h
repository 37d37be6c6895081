// The zip reader's libzip side, built as a module of its own
// (libvedodor_zip.so beside the player) and loaded when the first archive is
// opened, so that the player starts without libzip mapped; the launcher links
// the same calls in. Both sides include this file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vd::zip {

inline constexpr const char* kZipModuleFile = "libvedodor_zip.so";
inline constexpr const char* kZipModuleEntry = "vedodor_zip_module";
// Raised with every change to ZipModule, so that a module left by another
// build is refused instead of called with the wrong layout.
inline constexpr int kZipModuleVersion = 1;

// libzip's calls as the archive reader makes them, each as libzip's own of that
// name; an archive and an open entry are libzip's handles.
struct ZipModule {
    int version;
    std::size_t size;                 // sizeof(ZipModule) as the module was built
    void* (*open)(const char* path);  // read only; null when missing or no zip archive
    void (*discard)(void* archive);
    std::int64_t (*entryCount)(void* archive);
    // The name as stored (`raw`), or as libzip reads it: as stored when flagged
    // UTF-8, otherwise turned from CP437 into UTF-8. Null when it has none.
    const char* (*entryName)(void* archive, std::uint64_t index, bool raw);
    bool (*entrySize)(void* archive, std::uint64_t index, std::uint64_t* size);  // false when not known
    // The entry's Unix mode from its external attributes; false when it was not made on Unix.
    bool (*entryMode)(void* archive, std::uint64_t index, std::uint32_t* mode);
    void* (*openEntry)(void* archive, std::uint64_t index);                     // null when it cannot be read
    std::int64_t (*readEntry)(void* entry, void* buffer, std::uint64_t bytes);  // negative on damaged data
    int (*closeEntry)(void* entry);                                             // 0 when its checksum was right
};

// The calls in use: the player's module beside the program, loaded at the
// first call and kept for the life of the process, or the launcher's own
// linked-in calls. Null when the module is missing, cannot be loaded or comes
// from another build; every archive then fails to open.
const ZipModule* zipModule();

}  // namespace vd::zip

// The one symbol the module exports.
extern "C" const vd::zip::ZipModule* vedodor_zip_module();
