// The password check of every request that carries one ("登录", "删除歌曲",
// "文件传输"), bounded by the refused checks of the account and of the address.
#pragma once

#include "devserver/protocol/server_context.h"
#include "devserver/protocol/session.h"
#include "devserver/store/rows.h"

#include <optional>
#include <string>

namespace vd::devserver {

// The account's row when the password is its own and neither the account nor
// the client's address has used up its refused checks; nothing otherwise, and
// alike whether the password was wrong or not checked at all.
std::optional<AccountRow> checkPassword(const ServerContext& c, const Session& s,
                                        const std::optional<std::string>& account,
                                        const std::optional<std::string>& password);

}  // namespace vd::devserver
