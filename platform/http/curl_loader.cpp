#include "platform/http/curl_module.h"

#include "platform/process/module_loader.h"

namespace vd::http {

const CurlModule* curlModule() {
    static const CurlModule* const module =
        process::loadModule<CurlModule>(kCurlModuleFile, kCurlModuleEntry, kCurlModuleVersion);
    return module;
}

}  // namespace vd::http
