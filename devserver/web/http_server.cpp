#include "devserver/web/http_server.h"

#include "devserver/web/request_stream.h"

#include <string>

namespace vd::devserver {
namespace {

// Workers beyond what one address may hold, so that the others are still served.
constexpr int kSpareWorkers = 8;

}  // namespace

void HttpServer::limit(WebLimits limits) {
    peers_ = std::make_unique<PeerLimit>(limits.connectionsPerPeer);
    idleSeconds_ = limits.idleSeconds < 1 ? 1 : limits.idleSeconds;
    headSeconds_ = limits.headSeconds < 1 ? 1 : limits.headSeconds;
    const int workers = (limits.connectionsPerPeer < 1 ? 1 : limits.connectionsPerPeer) + kSpareWorkers;
    new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<std::size_t>(workers)); };
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    // The library's stream over the accepted socket writes the answers; serve reads through its own.
    const bool served =
        httplib::detail::process_client_socket(sock, idleSeconds_, 0, write_timeout_sec_, write_timeout_usec_,
                                               [this](httplib::Stream& stream) { return serve(stream); });
    httplib::detail::close_socket(sock);
    return served;
}

bool HttpServer::serve(httplib::Stream& socketStream) {
    std::string peer;
    int port = 0;
    socketStream.get_remote_ip_and_port(peer, port);
    if (!peers_->enter(peer)) return false;
    RequestStream stream(socketStream, std::chrono::seconds(idleSeconds_), std::chrono::seconds(headSeconds_));
    // Called once the headers are read. The routes read the Range header
    // themselves; left parsed, the library would cut the answer by it again.
    auto headRead = [&stream](httplib::Request& request) {
        stream.headEnds();
        request.ranges.clear();
    };
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!stream.is_readable()) break;  // idle too long: closed
        stream.headBegins();
        bool closedByClient = false;
        served = process_request(stream, left == 1, closedByClient, headRead);
        stream.headEnds();  // also after an answer to a head that was never read whole
        if (!served || closedByClient) break;
    }
    peers_->leave(peer);
    return served;
}

}  // namespace vd::devserver
