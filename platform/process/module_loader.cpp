#include "platform/process/module_loader.h"

#include "platform/process/process.h"

#include <dlfcn.h>

#include <string>

namespace vd::process::detail {

void* openBeside(const char* file) {
    const std::string path = ownFolder() + "/" + file;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* symbol(void* module, const char* name) { return dlsym(module, name); }

void close(void* module) { dlclose(module); }

}  // namespace vd::process::detail
