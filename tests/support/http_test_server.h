// A small HTTP server on 127.0.0.1 for stream tests: serves one body with or
// without a length (with byte ranges when it has one), can answer with a
// redirect, can fall silent after a number of bytes, hold its answer until the
// test releases it, or never answer at all.
#pragma once

#include "tests/support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>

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
        Held,           // as WithLength, once the test calls release()
    };

    explicit HttpTestServer(std::string body, Mode mode = Mode::WithLength, std::string location = {},
                            std::size_t stallAfter = std::string::npos)
        : body_(std::move(body)), mode_(mode), location_(std::move(location)), stallAfter_(stallAfter),
          listener_([this](int client) { serve(client); }, 16) {}

    ~HttpTestServer() {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        stopped_.notify_all();
        listener_.stop();
    }

    int port() const { return listener_.port(); }
    std::string url(const std::string& path = "/song") const {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }
    int requests() const { return requests_.load(); }
    // Lets a held server answer what it holds and what comes later.
    void release() {
        {
            std::lock_guard guard(lock_);
            released_ = true;
        }
        stopped_.notify_all();
    }

    // A port on which nothing listens.
    static int deadPort() { return freeLoopbackPort(); }

private:
    void waitForStop() {
        std::unique_lock lock(lock_);
        stopped_.wait(lock, [&] { return stopping_; });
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
        if (mode_ == Mode::Held) {
            std::unique_lock lock(lock_);
            stopped_.wait(lock, [&] { return released_ || stopping_; });
            if (stopping_) return;
        }
        if (mode_ == Mode::Silent) {
            waitForStop();
        } else if (mode_ == Mode::Redirect) {
            sendAll(client, "HTTP/1.1 302 Found\r\nLocation: " + location_ +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            std::size_t from = 0;
            std::string head;
            if (mode_ == Mode::WithLength || mode_ == Mode::Held) {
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
            sendAll(client, head + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
            // Falls silent at `stallAfter` on a request that starts before it.
            std::size_t end = from < stallAfter_ && stallAfter_ < body_.size() ? stallAfter_ : body_.size();
            sendAll(client, body_.substr(from, end - from));
            if (end < body_.size()) waitForStop();
        }
    }

    std::string body_;
    Mode mode_;
    std::string location_;
    std::size_t stallAfter_;
    std::atomic<int> requests_{0};
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    bool released_ = false;
    LoopbackListener listener_;  // last: its threads use everything above
};

}  // namespace vd::test
