#include "devserver/web/http_server.h"

#include "devserver/web/request_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace vd::devserver {
namespace {

// Workers beyond what one address may hold, kept for the addresses that hold
// fewer than kLightHolder, so that they are still served while others crowd the port.
constexpr int kSpareWorkers = 8;
constexpr int kLightHolder = 2;
// The longest stretch of a path a log line shows.
constexpr std::size_t kLoggedPathBytes = 200;

std::string addressText(const sockaddr_storage& from) {
    char text[INET6_ADDRSTRLEN] = {};
    if (from.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(from).sin_addr, text, sizeof text);
    else if (from.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(from).sin6_addr, text, sizeof text);
    return text;
}

// A path as a log line shows it: one line, bounded, and without a song's
// stream token (what follows "&"), which opens the song while it is current.
std::string loggedPath(const std::string& path) {
    std::string shown;
    for (const char c : path.substr(0, path.find('&'))) {
        if (shown.size() >= kLoggedPathBytes) {
            shown += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == '%') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            shown += {'%', kHex[byte >> 4], kHex[byte & 15]};
        } else {
            shown += c;
        }
    }
    return shown.empty() ? "(no path)" : shown;
}

// The answers that refuse a request rather than answer it: a stale or missing
// token, a range past the end, a request over the library's bounds.
bool refusal(int status) { return status == 403 || status == 413 || status == 414 || status == 416 || status == 431; }

}  // namespace

void HttpServer::limit(WebLimits limits, Note note) {
    shares_ = std::make_unique<WorkerShares>(limits.connectionsPerPeer, kSpareWorkers, kLightHolder);
    idleSeconds_ = limits.idleSeconds < 1 ? 1 : limits.idleSeconds;
    headSeconds_ = limits.headSeconds < 1 ? 1 : limits.headSeconds;
    note_ = std::move(note);
    set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        if (refusal(response.status))
            this->note("web request " + loggedPath(request.path) + " from " + request.remote_addr + " refused (" +
                       std::to_string(response.status) + ")");
    });
}

void HttpServer::run() {
    const socket_t listener = svr_sock_;
    if (!shares_) limit(WebLimits{}, nullptr);
    {
        // Every connection let in has a worker of its own, so none waits in the queue.
        httplib::ThreadPool pool(static_cast<std::size_t>(shares_->workers()));
        while (!halted_ && listener != INVALID_SOCKET) {
            sockaddr_storage from{};
            socklen_t length = sizeof from;
            const socket_t sock = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
            if (sock == INVALID_SOCKET) {
                if (halted_) break;
                if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors or memory for now: try again shortly.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                break;
            }
            const std::string peer = addressText(from);
            if (!shares_->enter(peer)) {
                ::close(sock);
                note("web connection from " + peer + " refused: over its share of the workers");
                continue;
            }
            // Bounds on a blocking read or write, as the library sets them.
            timeval read{static_cast<time_t>(read_timeout_sec_), static_cast<suseconds_t>(read_timeout_usec_)};
            timeval write{static_cast<time_t>(write_timeout_sec_), static_cast<suseconds_t>(write_timeout_usec_)};
            ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &read, sizeof read);
            ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &write, sizeof write);
            pool.enqueue([this, sock, peer] {
                serve(sock, peer);
                shares_->leave(peer);
            });
        }
        pool.shutdown();
    }
    std::lock_guard guard(listenerLock_);
    svr_sock_ = INVALID_SOCKET;
    if (listener != INVALID_SOCKET) ::close(listener);
}

void HttpServer::halt() {
    halted_ = true;
    // Ends a wait in accept; run() closes the socket.
    std::lock_guard guard(listenerLock_);
    const socket_t listener = svr_sock_;
    if (listener != INVALID_SOCKET) ::shutdown(listener, SHUT_RDWR);
}

void HttpServer::serve(socket_t sock, const std::string& peer) {
    // The library's stream over the accepted socket writes the answers; this reads through its own.
    httplib::detail::process_client_socket(
        sock, idleSeconds_, 0, write_timeout_sec_, write_timeout_usec_, [&](httplib::Stream& socketStream) {
            RequestStream stream(socketStream, std::chrono::seconds(idleSeconds_), std::chrono::seconds(headSeconds_));
            // Called once the headers are read. The routes read the Range header
            // themselves; left parsed, the library would cut the answer by it again.
            auto headRead = [&stream](httplib::Request& request) {
                stream.headEnds();
                request.ranges.clear();
            };
            bool served = false;
            for (std::size_t left = keep_alive_max_count_; left > 0 && !halted_; --left) {
                if (!stream.is_readable()) break;  // idle too long: closed
                stream.headBegins();
                bool closedByClient = false;
                served = process_request(stream, left == 1, closedByClient, headRead);
                if (stream.headTimedOut())
                    note("web request from " + peer + " refused: its head was not whole within " +
                         std::to_string(headSeconds_) + " s");
                stream.headEnds();  // also after an answer to a head that was never read whole
                if (!served || closedByClient) break;
            }
            return served;
        });
    httplib::detail::close_socket(sock);
}

}  // namespace vd::devserver
