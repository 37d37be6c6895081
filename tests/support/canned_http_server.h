// An HTTP server on 127.0.0.1 with raw answers written by the test byte for
// byte (status line, headers, body): the n-th request gets the n-th answer, and
// the last answer serves every request after it. Every request's head is
// recorded.
#pragma once

#include "tests/support/loopback_listener.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace vd::test {

// A whole answer with this status and body.
inline std::string httpAnswer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

class CannedHttpServer {
public:
    explicit CannedHttpServer(std::string answer) : CannedHttpServer(std::vector<std::string>{std::move(answer)}) {}
    explicit CannedHttpServer(std::vector<std::string> answers)
        : answers_(std::move(answers)), listener_([this](int client) { serve(client); }) {}

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(listener_.port()) + path;
    }
    std::vector<std::string> requests() const {
        std::lock_guard hold(lock_);
        return requests_;
    }

private:
    void serve(int client) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        std::string answer;
        {
            std::lock_guard hold(lock_);
            answer = answers_[std::min(requests_.size(), answers_.size() - 1)];
            requests_.push_back(head);
        }
        sendAll(client, answer);
    }

    const std::vector<std::string> answers_;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    LoopbackListener listener_;  // last: it stops, and so ends every serve, before the rest goes
};

}  // namespace vd::test
