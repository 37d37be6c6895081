/*
 * Builds the DownloadParams an update package is fetched with, and reports the package's bytes
 * done from the engine or from the finished count.
 */
#include "platform/http/update_package.h"

#include "common/settings.h"

#include <algorithm>
#include <utility>

namespace vd::http {

DownloadParams updatePackageParams(const std::string& url, const std::string& target, DownloadEventCallback onEvent) {
    DownloadParams o;
    o.setting1 = 4096;
    o.url = url;
    o.target = target;
    o.userName.clear();
    o.password.clear();
    o.setting6 = 1;
    o.setting7 = 0;
    o.setting8 = 5000;
    o.setting9 = 5001;
    o.setting10 = 10000;
    o.setting11 = 1000;
    o.setting12 = 20480;
    o.eventCallback = std::move(onEvent);
    o.webOnly = true;
    // A setting of 0 or below becomes 1, so the bound never drops under one byte.
    o.maxBytes = std::max<long long>(settings::integer("update.package_max_bytes"), 1);
    // An info callback that ignores every report.
    o.infoCallback = [](std::int64_t, const std::string&, const std::string&, std::int64_t, std::int64_t) {};
    return o;
}

std::int64_t packageBytesDone(DownloadEngine& engine, Downloader downloader, std::int64_t finishedBytes) {
    // 0 counts as not finished, so the count comes from the engine until a nonzero finished count
    // is known.
    return finishedBytes > 0 ? finishedBytes : engine.bytesDone(downloader);
}

}  // namespace vd::http
