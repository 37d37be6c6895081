/*
 * Returns the module table linked into this program, loading nothing.
 */
#include "platform/zip/zip_module.h"

namespace vd::zip {

const ZipModule* zipModule() { return vedodor_zip_module(); }

}  // namespace vd::zip
