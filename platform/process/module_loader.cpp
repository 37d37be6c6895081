#include "platform/process/module_loader.h"

#include "platform/process/process.h"

#include <dlfcn.h>

#include <string>

namespace vd::process {

const void* loadModule(const char* file, const char* entry, int version, std::size_t size) {
    const std::string path = ownFolder() + "/" + file;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto* give = reinterpret_cast<const void* (*)()>(dlsym(handle, entry));
    const auto* header = static_cast<const ModuleHeader*>(give ? give() : nullptr);
    if (!header || header->version != version || header->size != size) {
        dlclose(handle);
        return nullptr;
    }
    return header;  // never unloaded: its threads and objects may be used until the very end
}

}  // namespace vd::process
