/*
 * Turns raw GBK argument elements into UTF-8 text or bounded decimal numbers for the request
 * handlers.
 */
#include "common/gbk.h"
#include "devserver/protocol/requests.h"

#include <algorithm>

namespace vd::devserver::requests {

std::optional<std::string> textOf(const std::string& gbk) { return gbk::toUtf8(gbk); }

std::optional<long long> numberOf(const std::string& gbk) {
    // Eighteen digits stay below the long long maximum, so stoll cannot overflow here.
    if (gbk.empty() || gbk.size() > 18 ||
        !std::all_of(gbk.begin(), gbk.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(gbk);
}

}  // namespace vd::devserver::requests
