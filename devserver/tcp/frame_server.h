// The TCP side: an IocpServer whose connections each cut their bytes into
// frames, hand every frame to the request handler and send its replies back.
#pragma once

#include "devserver/protocol/request_handler.h"
#include "devserver/tcp/peer_limit.h"
#include "net/server/iocp_server.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vd::devserver {

class FrameServer {
public:
    explicit FrameServer(const ServerContext& context) : context_(context) {}
    ~FrameServer();
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;

    // Listens on host:port; false with a reason when it cannot. A peer address
    // beyond maxPerPeer connections has the next one closed at once. A
    // connection silent for 90 s is closed; once the slots run out, one that
    // never logged in and is silent now gives way at once.
    bool start(const std::string& host, int port, std::size_t maxFrameLength, int maxPerPeer, std::string* error);
    // No callback runs once this returns.
    void stop();

    // Sends a whole frame to every connection; how many took it.
    int broadcast(const std::string& frame);
    int connectionCount();

private:
    struct Connection;

    void accepted(int slot, net::platform::SocketId socket);
    void closed(int slot, net::platform::SocketId socket);
    void received(int slot, net::platform::SocketId socket, std::string_view bytes);
    void silent(int slot, net::platform::SocketId socket);
    std::shared_ptr<Connection> connection(int slot, net::platform::SocketId socket);

    const ServerContext& context_;
    net::IocpServer server_;
    std::size_t maxFrameLength_ = 0;
    // Never held while calling the IocpServer: its callbacks come with its own locks taken.
    std::mutex connectionsLock_;
    std::map<int, std::shared_ptr<Connection>> connections_;
    std::unique_ptr<PeerLimit> peers_;
};

}  // namespace vd::devserver
