// What the launcher's player update and the player's launcher refresh share in
// fetching an update package with the download engine.
#pragma once

#include "platform/http/download_engine.h"

#include <cstdint>
#include <string>

namespace vd::http {

// The parameters an update package is fetched with: from `url` into `target`,
// the package's own file whatever name the URL ends in (a URL ending in a
// program's name must not write over that program).
DownloadParams updatePackageParams(const std::string& url, const std::string& target, DownloadEventCallback onEvent);

// The bytes of the package so far: once it has finished (`finishedBytes` > 0)
// the engine no longer counts them, so the finished count stays.
std::int64_t packageBytesDone(DownloadEngine& engine, Downloader downloader, std::int64_t finishedBytes);

}  // namespace vd::http
