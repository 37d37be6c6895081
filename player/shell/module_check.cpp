/*
 * Checks that each of four module libraries lies as a regular file in a given folder;
 * checkModulesBeside turns a non-empty result of missingModules into one message box and a false
 * return.
 */
#include "player/shell/module_check.h"

#include "platform/audio/media_module.h"
#include "platform/http/curl_module.h"
#include "platform/secret/secret_module.h"
#include "platform/ui/desktop.h"
#include "platform/zip/zip_module.h"

#include <filesystem>

namespace vd {

std::vector<std::string> missingModules(const std::string& folder) {
    std::vector<std::string> missing;
    for (const char* file :
         {audio::kMediaModuleFile, http::kCurlModuleFile, secret::kSecretModuleFile, zip::kZipModuleFile}) {
        std::error_code ignored;
        // With the error_code overload an unreadable folder or file throws nothing; the file just
        // counts as missing.
        if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / file, ignored)) missing.push_back(file);
    }
    return missing;
}

bool checkModulesBeside(const std::string& folder) {
    const std::vector<std::string> missing = missingModules(folder);
    if (missing.empty()) return true;
    std::string names;
    // No separator goes before the first name: two missing files a and b give "a、b".
    for (const std::string& file : missing) names += (names.empty() ? "" : "、") + file;
    ui::skinnedMessageBox("缺少组件：" + names + "（应在 " + folder + "），请重新安装岚川VEdodor。", ui::box_style::kOk,
                          "温馨提示：");
    return false;
}

}  // namespace vd
