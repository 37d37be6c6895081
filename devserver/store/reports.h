// What clients report without an answer (heartbeats) and what the server pushes (notices).
#pragma once

#include "devserver/store/store.h"

#include <string_view>

namespace vd::devserver::reports {

bool recordHeartbeat(Store& store, std::string_view peer);
bool recordNotice(Store& store, std::string_view title, std::string_view content);

}  // namespace vd::devserver::reports
