/*
 * Concatenates the release notes, both versions and the two package addresses from web.package
 * into one pre block. Each marked value is on its own line and is inserted as it stands, without
 * escaping.
 */
#include "devserver/web/update_page.h"

namespace vd::devserver {

std::string updatePageText(const ReleaseInfo& release, const WebAddresses& web) {
    return "<html><head><meta charset=\"gbk\"><title>岚川VEdodor</title></head><body><pre>\n"
           "更新说明【" +
           release.notes +
           "】\n"
           "最新版本【" +
           release.playerVersion +
           "】\n"
           "下载地址2【" +
           web.package(kPlayerPackage) +
           "】\n"
           "updata版本【" +
           release.launcherVersion +
           "】\n"
           "updata地址【" +
           web.package(kLauncherPackage) +
           "】\n"
           "</pre></body></html>\n";
}

}  // namespace vd::devserver
