/*
 * Loads the module beside the program on the first call and keeps that result, null included; the
 * language runs a local static's initialiser only once.
 */
#include "platform/zip/zip_module.h"

#include "platform/process/module_loader.h"

namespace vd::zip {

const ZipModule* zipModule() {
    static const ZipModule* const module =
        process::loadModuleBeside<ZipModule, kZipModuleVersion>(kZipModuleFile, kZipModuleEntry);
    return module;
}

}  // namespace vd::zip
