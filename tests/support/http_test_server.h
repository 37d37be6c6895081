// A small HTTP server on 127.0.0.1 for stream tests: serves one body with or
// without a length (with byte ranges when it has one), can answer with a
// redirect, can fall silent after a number of bytes, or never answer at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

class HttpTestServer {
public:
    enum class Mode {
        WithLength,     // Content-Length and byte ranges
        WithoutLength,  // the body until the connection closes
        Redirect,       // 302 to `location`
        Silent,         // takes the connection and never answers
    };

    explicit HttpTestServer(std::string body, Mode mode = Mode::WithLength, std::string location = {},
                            std::size_t stallAfter = std::string::npos)
        : body_(std::move(body)), mode_(mode), location_(std::move(location)), stallAfter_(stallAfter) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~HttpTestServer() {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        stopped_.notify_all();
        acceptor_.join();
        for (auto& t : connections_) t.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path = "/song") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_.load(); }

    // A port on which nothing listens.
    static int deadPort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    void acceptLoop() {
        for (;;) {
            {
                std::lock_guard guard(lock_);
                if (stopping_) return;
            }
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            connections_.emplace_back([this, client] { serve(client); });
        }
    }

    void waitForStop() {
        std::unique_lock lock(lock_);
        stopped_.wait(lock, [&] { return stopping_; });
    }

    void send(int client, const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    void serve(int client) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ++requests_;
        if (mode_ == Mode::Silent) {
            waitForStop();
        } else if (mode_ == Mode::Redirect) {
            send(client, "HTTP/1.1 302 Found\r\nLocation: " + location_ + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            std::size_t from = 0;
            std::string head;
            if (mode_ == Mode::WithLength) {
                auto range = request.find("Range: bytes=");
                if (range != std::string::npos) from = std::strtoull(request.c_str() + range + 13, nullptr, 10);
                if (from > body_.size()) from = body_.size();
                head = range != std::string::npos
                           ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                                 std::to_string(body_.size() - 1) + "/" + std::to_string(body_.size()) + "\r\n"
                           : "HTTP/1.1 200 OK\r\n";
                head += "Accept-Ranges: bytes\r\nContent-Length: " + std::to_string(body_.size() - from) + "\r\n";
            } else {
                head = "HTTP/1.1 200 OK\r\n";
            }
            send(client, head + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
            // Falls silent at `stallAfter` on a request that starts before it.
            std::size_t end = from < stallAfter_ && stallAfter_ < body_.size() ? stallAfter_ : body_.size();
            send(client, body_.substr(from, end - from));
            if (end < body_.size()) waitForStop();
        }
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }

    std::string body_;
    Mode mode_;
    std::string location_;
    std::size_t stallAfter_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // the acceptor's alone until it has been joined
};

}  // namespace vd::test
