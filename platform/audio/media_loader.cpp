#include "platform/audio/media_module.h"

#include "platform/process/process.h"

#include <dlfcn.h>

namespace vd::audio {
namespace {

const MediaModule* load() {
    // Only the file beside this program: never a path from input, never the library search path.
    const std::string path = process::ownFolder() + "/" + kMediaModuleFile;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto* entry = reinterpret_cast<const MediaModule* (*)()>(dlsym(handle, kMediaModuleEntry));
    const MediaModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kMediaModuleVersion || module->size != sizeof(MediaModule)) {
        dlclose(handle);
        return nullptr;
    }
    return module;  // never unloaded: decoders and threads may use it until the very end
}

}  // namespace

const MediaModule* mediaModule() {
    static const MediaModule* const module = load();
    return module;
}

}  // namespace vd::audio
