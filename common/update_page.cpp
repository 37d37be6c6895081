/*
 * Turns the raw update page into UTF-8 text and pulls its five marked values out with textBetween;
 * readUpdatePage needs that decoded text, because its markers are UTF-8.
 */
#include "common/update_page.h"

#include "common/gbk.h"
#include "common/text.h"

namespace vd {

std::string updatePageText(std::string_view bytes, bool utf8) {
    // Without a zero byte find gives npos, and substr keeps every byte.
    bytes = bytes.substr(0, bytes.find('\0'));
    return utf8 ? std::string(bytes) : gbk::toUtf8Lossy(bytes);
}

UpdatePage readUpdatePage(std::string_view text) {
    constexpr std::string_view end = "】";
    return UpdatePage{
        textBetween(text, "更新说明【", end),   textBetween(text, "最新版本【", end),
        textBetween(text, "下载地址2【", end),  textBetween(text, "updata版本【", end),
        textBetween(text, "updata地址【", end),
    };
}

}  // namespace vd
