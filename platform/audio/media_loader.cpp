#include "platform/audio/media_module.h"

#include "platform/process/module_loader.h"

namespace vd::audio {

// Loaded once, at the first call; a null result is kept as well.
const MediaModule* mediaModule() {
    static const MediaModule* const module =
        process::loadModule<MediaModule>(kMediaModuleFile, kMediaModuleEntry, kMediaModuleVersion);
    return module;
}

}  // namespace vd::audio
