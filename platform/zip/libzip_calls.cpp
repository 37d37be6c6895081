// The module's side: libzip itself.
#include "platform/zip/zip_module.h"

#include <zip.h>

namespace vd::zip {
namespace {

void* openArchive(const char* path) {
    int error = 0;
    // libzip's error code is dropped; a failure shows only as a null handle.
    return zip_open(path, ZIP_RDONLY, &error);
}

void discardArchive(void* archive) { zip_discard(static_cast<zip_t*>(archive)); }

std::int64_t entryCount(void* archive) { return zip_get_num_entries(static_cast<zip_t*>(archive), 0); }

const char* entryName(void* archive, std::uint64_t index, bool raw) {
    // Raw returns the name's stored bytes undecoded, leaving their decoding to the caller.
    return zip_get_name(static_cast<zip_t*>(archive), index, raw ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_STRICT);
}

bool entrySize(void* archive, std::uint64_t index, std::uint64_t* size) {
    zip_stat_t info;
    zip_stat_init(&info);
    // This fails when the stat fails or libzip has no valid size for the entry.
    if (zip_stat_index(static_cast<zip_t*>(archive), index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
        return false;
    *size = info.size;
    return true;
}

bool entryMode(void* archive, std::uint64_t index, std::uint32_t* mode) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // A mode is read only from entries made on Unix. Their upper 16 bits hold st_mode, so
    // 0x81ED0000 >> 16 gives 0100755.
    if (zip_file_get_external_attributes(static_cast<zip_t*>(archive), index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX)
        return false;
    *mode = attributes >> 16;
    return true;
}

void* openEntry(void* archive, std::uint64_t index) { return zip_fopen_index(static_cast<zip_t*>(archive), index, 0); }

// This returns the bytes read, 0 at the end, or -1 on error.
std::int64_t readEntry(void* entry, void* buffer, std::uint64_t bytes) {
    return zip_fread(static_cast<zip_file_t*>(entry), buffer, bytes);
}

int closeEntry(void* entry) { return zip_fclose(static_cast<zip_file_t*>(entry)); }

// The initialization is positional, so the function pointers must stay in ZipModule's field order.
const ZipModule kModule{kZipModuleVersion, sizeof(ZipModule), &openArchive, &discardArchive, &entryCount, &entryName,
                        &entrySize,        &entryMode,        &openEntry,   &readEntry,      &closeEntry};

}  // namespace
}  // namespace vd::zip

// C linkage and default visibility export this under its unmangled name, so it can be looked up by
// name.
extern "C" __attribute__((visibility("default"))) const vd::zip::ZipModule* vedodor_zip_module() {
    return &vd::zip::kModule;
}
