// The content a fresh data folder gets at the first start (content_plan.h):
// media files, pictures, then every row in one transaction, so a start that
// is killed half-way simply generates again the next time.
#pragma once

#include "devserver/store/store.h"

#include <string>

namespace vd::devserver {

bool seedContent(Store& store, std::string* error);

}  // namespace vd::devserver
