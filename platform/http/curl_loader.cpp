/*
 * Loads the libcurl module beside the program at first call and keeps that result, null included.
 */
#include "platform/http/curl_module.h"

#include "platform/process/module_loader.h"

namespace vd::http {

const CurlModule* curlModule() {
    static const CurlModule* const module =
        process::loadModuleBeside<CurlModule, kCurlModuleVersion>(kCurlModuleFile, kCurlModuleEntry);
    return module;
}

}  // namespace vd::http
