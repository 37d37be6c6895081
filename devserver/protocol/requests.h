// The handlers of the request words, one group per file.
#pragma once

#include "devserver/protocol/request_handler.h"

#include <optional>
#include <string>

namespace vd::devserver::requests {

// Text frames.
void startUp(const ServerContext& c, Session& s, Replies& out);     // "启动成功"
void albumChart(const ServerContext& c, Session& s, Replies& out);  // "全专属"
void heartbeat(const ServerContext& c, Session& s, Replies& out);   // "心跳"

// Field arrays.
void login(const ServerContext& c, Session& s, Arguments a, Replies& out);         // "登录"
void registration(const ServerContext& c, Session& s, Arguments a, Replies& out);  // "注册"
void buySong(const ServerContext& c, Session& s, Arguments a, Replies& out);       // "买歌"
void nextPage(const ServerContext& c, Session& s, Arguments a, Replies& out);      // "下一页"
void suggest(const ServerContext& c, Session& s, Arguments a, Replies& out);       // "输入"
void search(const ServerContext& c, Session& s, Arguments a, Replies& out);        // "搜索"
void albumSongs(const ServerContext& c, Session& s, Arguments a, Replies& out);    // "某专辑"
void albumTracks(const ServerContext& c, Session& s, Arguments a, Replies& out);   // "某专辑列表"
void ownSongs(const ServerContext& c, Session& s, Arguments a, Replies& out);      // "用户专辑"
void createAlbum(const ServerContext& c, Session& s, Arguments a, Replies& out);   // "建专辑"
void deleteSong(const ServerContext& c, Session& s, Arguments a, Replies& out);    // "删除歌曲"
void upload(const ServerContext& c, Session& s, Arguments a, Replies& out);        // "文件传输"
void statistics(const ServerContext& c, Session& s, Arguments a, Replies& out);    // "统计"
void onlineTime(const ServerContext& c, Session& s, Arguments a, Replies& out);    // "时长"

// Helpers the handlers share.
// The UTF-8 form of a GBK text element; nothing when it is not valid GBK.
std::optional<std::string> textOf(const std::string& gbk);
// A decimal id or count: digits only, 1 to 18 of them.
std::optional<long long> numberOf(const std::string& gbk);

}  // namespace vd::devserver::requests
