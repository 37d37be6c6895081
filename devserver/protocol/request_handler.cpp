/*
 * Dispatches a received frame to its request handler. Text frames are looked up by their whole
 * payload in one table, field arrays by their first element in another, and the remaining elements
 * are passed on only when there are at least as many as the route needs. Both tables are built
 * once on first use and keyed by the UTF-8 form of the word. A frame whose word is not valid GBK,
 * is unknown, or lacks arguments is dropped without a reply.
 */
#include "devserver/protocol/request_handler.h"

#include "common/gbk.h"
#include "devserver/protocol/requests.h"

#include <map>
#include <string_view>

namespace vd::devserver {
namespace {

using TextHandler = void (*)(const ServerContext&, Session&, Replies&);
using FieldsHandler = void (*)(const ServerContext&, Session&, Arguments, Replies&);

struct FieldsRoute {
    FieldsHandler handler;
    std::size_t arguments;  // the fewest elements after the word it reads
};

const std::map<std::string, TextHandler, std::less<>>& textRoutes() {
    static const std::map<std::string, TextHandler, std::less<>> routes{
        {"启动成功", requests::startUp},
        {"全专属", requests::albumChart},
        {"心跳", requests::heartbeat},
    };
    return routes;
}

const std::map<std::string, FieldsRoute, std::less<>>& fieldsRoutes() {
    static const std::map<std::string, FieldsRoute, std::less<>> routes{
        {"登录", {requests::login, 2}},          {"注册", {requests::registration, 3}},
        {"买歌", {requests::buySong, 2}},        {"下一页", {requests::nextPage, 2}},
        {"输入", {requests::suggest, 1}},        {"搜索", {requests::search, 1}},
        {"某专辑", {requests::albumSongs, 1}},   {"某专辑列表", {requests::albumTracks, 1}},
        {"用户专辑", {requests::ownSongs, 1}},   {"建专辑", {requests::createAlbum, 7}},
        {"删除歌曲", {requests::deleteSong, 4}}, {"文件传输", {requests::upload, 9}},
        {"统计", {requests::statistics, 0}},     {"时长", {requests::onlineTime, 2}},
    };
    return routes;
}

}  // namespace

void handleFrame(const ServerContext& context, Session& session, const net::ReceivedFrame& frame, Replies& out) {
    if (frame.kind == net::FrameKind::Text) {
        std::optional<std::string> word = gbk::toUtf8(frame.payload);
        if (!word) return;
        auto route = textRoutes().find(*word);
        if (route != textRoutes().end()) route->second(context, session, out);
        return;
    }
    std::vector<std::string> fields = frame.elements();
    if (fields.empty()) return;
    std::optional<std::string> word = gbk::toUtf8(fields.front());
    if (!word) return;
    auto route = fieldsRoutes().find(*word);
    if (route == fieldsRoutes().end()) return;
    // The span views the elements after the word inside fields, so it is valid only during this
    // call and handlers must not keep it.
    Arguments arguments(fields.data() + 1, fields.size() - 1);
    // With this check a handler such as "下一页", which needs 2, may read a[0] and a[1] without
    // testing the size.
    if (arguments.size() < route->second.arguments) return;
    route->second.handler(context, session, arguments, out);
}

}  // namespace vd::devserver
