#include "platform/audio/media_module.h"

#include "platform/process/module_loader.h"

namespace vd::audio {

const MediaModule* mediaModule() {
    static const MediaModule* const module =
        process::loadModuleBeside<MediaModule, kMediaModuleVersion>(kMediaModuleFile, kMediaModuleEntry);
    return module;
}

}  // namespace vd::audio
