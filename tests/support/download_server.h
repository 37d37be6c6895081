// A small HTTP server on 127.0.0.1 for download tests: files by path with an
// ETag, byte ranges with If-Range, chunked answers, fixed statuses, redirects,
// a rate limit and a hold at a byte offset until the test releases it. Every
// request's head is recorded.
#pragma once

#include "tests/support/loopback_listener.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

class DownloadServer {
public:
    // Settings for one path; the body itself is kept in bodies_, so files_ holds it empty.
    struct File {
        std::string body;
        bool chunked = false;  // no length, Transfer-Encoding: chunked
        bool ranges = true;    // honours Range
        bool etag = true;
        int status = 200;                        // anything but 200: that status, with `body` as its page
        std::string location;                    // with status 3xx
        std::size_t bytesPerSecond = 0;          // 0: as fast as it goes
        // Read afresh for each piece, so release() or a new serve() moves it mid-answer.
        std::size_t holdAt = std::string::npos;  // stops sending there until release()
    };

    // Counts each answer once serve() returns, however it ended, and wakes waitForAnswers.
    DownloadServer()
        : listener_([this](int client) {
              serve(client);
              std::lock_guard hold(lock_);
              ++answered_;
              changed_.notify_all();
          }) {}
    // stopping_ comes first so answers parked in waitWhileHeld return; stop() joins their threads.
    ~DownloadServer() {
        {
            std::lock_guard hold(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        listener_.stop();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }
    int port() const { return listener_.port(); }

    // Serves `file` at `path`; a new body gives a new ETag.
    void serve(const std::string& path, File file) {
        std::lock_guard hold(lock_);
        auto& body = bodies_[path];
        // An unchanged body keeps its pointer and version, so its ETag stays the same and an
        // earlier If-Range still matches; the first serve of a path gives "v1".
        bool changed = !body || *body != file.body;
        // Shared by the answers being sent, never copied for each.
        if (changed) body = std::make_shared<const std::string>(std::move(file.body));
        // Either moved out or equal to the stored copy, so it is dropped here.
        file.body.clear();
        files_[path] = std::move(file);
        if (changed) ++versions_[path];
    }
    void release() {
        std::lock_guard hold(lock_);
        // Clears the hold of every path; a hold comes back only when serve() sets one again.
        for (auto& [path, file] : files_) file.holdAt = std::string::npos;
        changed_.notify_all();
    }
    // Waits until an answer has stopped at its hold.
    bool waitForHold(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, timeout, [&] { return holding_ > 0; });
    }
    // Waits until `count` answers are over: sent whole, or cut off by the client.
    bool waitForAnswers(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, timeout, [&] { return answered_ >= count; });
    }
    // Bytes of bodies handed to the system so far, over every answer.
    std::size_t bodyBytesSent() const { return bodyBytesSent_.load(); }
    std::vector<std::string> requests() const {
        std::lock_guard hold(lock_);
        return requests_;
    }

private:
    // Matches the exact, case-sensitive name after a CRLF, so the request line never matches; a
    // missing header gives an empty string.
    static std::string header(const std::string& head, const std::string& name) {
        std::string key = "\r\n" + name + ": ";
        std::size_t at = head.find(key);
        if (at == std::string::npos) return {};
        at += key.size();
        return head.substr(at, head.find("\r\n", at) - at);
    }

    void serve(int client) {
        std::string head;
        char buffer[4096];
        // Reads until the blank line; 5 s of silence or a closed peer ends the answer before it is
        // recorded.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // The target after the method, cut at a space, ? or &: "GET /a?x=1 HTTP/1.1" gives "/a".
        std::string path = head.substr(head.find(' ') + 1);
        // Catalogue URLs carry their token after "&", as queries do after "?".
        path = path.substr(0, path.find_first_of(" ?&"));
        File file;
        std::shared_ptr<const std::string> shared;
        std::string etag;
        bool found = false;
        {
            std::lock_guard hold(lock_);
            requests_.push_back(head);
            auto it = files_.find(path);
            if (it != files_.end()) {
                found = true;
                // Copied under the lock; the shared pointer keeps this body alive if serve()
                // replaces it during the answer.
                file = it->second;
                shared = bodies_[path];
                etag = "\"v" + std::to_string(versions_[path]) + "\"";
            }
        }
        // An unknown path answers 404 through the same branch as configured statuses.
        if (!found) file.status = 404, shared = std::make_shared<const std::string>("not found");
        const std::string& body = *shared;
        if (file.status != 200) {
            std::string reply = "HTTP/1.1 " + std::to_string(file.status) +
                                " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
            if (!file.location.empty()) reply += "Location: " + file.location + "\r\n";
            sendAll(client, reply + "Connection: close\r\n\r\n" + body);
            return;
        }

        std::size_t from = 0;
        std::string range = header(head, "Range");
        std::string ifRange = header(head, "If-Range");
        // Never for chunked files; an If-Range unlike the current ETag, as after a body change,
        // gets a full 200.
        bool partial =
            file.ranges && !file.chunked && range.starts_with("bytes=") && (ifRange.empty() || ifRange == etag);
        // Only the start is read, clamped to the size: "bytes=500-" on 1000 bytes sends bytes 500
        // to 999 with Content-Length 500.
        if (partial) from = std::min<std::size_t>(std::strtoull(range.c_str() + 6, nullptr, 10), body.size());
        std::string reply = partial
                                ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                                      std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n"
                                : std::string("HTTP/1.1 200 OK\r\n");
        if (file.etag) reply += "ETag: " + etag + "\r\n";
        if (file.chunked) reply += "Transfer-Encoding: chunked\r\n";
        else reply += "Content-Length: " + std::to_string(body.size() - from) + "\r\n";
        if (file.ranges) reply += "Accept-Ranges: bytes\r\n";
        // A peer gone before the body ends the answer with nothing counted.
        if (!sendAll(client, reply + "Connection: close\r\n\r\n")) return;
        sendBody(client, path, file, body, from);
    }

    void sendBody(int client, const std::string& path, const File& file, const std::string& body, std::size_t from) {
        // With a rate, a hundredth of a second's worth per piece, at least one byte; otherwise 256
        // KiB.
        const std::size_t piece =
            file.bytesPerSecond ? std::max<std::size_t>(file.bytesPerSecond / 100, 1) : 256 * 1024;
        auto start = std::chrono::steady_clock::now();
        std::size_t sent = 0;
        for (std::size_t at = from; at < body.size();) {
            // Parks while the hold is at or before `at`; false only once the server stops.
            if (!waitWhileHeld(path, at)) return;
            std::size_t n = std::min(piece, body.size() - at);
            std::size_t hold = currentHold(path);
            // Ends the piece at the hold: holdAt 1000 from 0 sends 1000 bytes, then the next turn
            // parks.
            if (hold > at) n = std::min(n, hold - at);
            if (file.chunked) {
                char size[32];
                // Size line in hex: 4096 bytes give "1000\r\n".
                int len = std::snprintf(size, sizeof size, "%zx\r\n", n);
                if (!sendAll(client, std::string_view(size, static_cast<std::size_t>(len)))) return;
            }
            if (!sendAll(client, std::string_view(body).substr(at, n))) return;
            bodyBytesSent_ += n;
            if (file.chunked && !sendAll(client, "\r\n")) return;
            at += n;
            sent += n;
            if (file.bytesPerSecond) {
                // Paced on the total since start, so lost time is made up: at 50000 B/s the first
                // 500 bytes are due at 10 ms.
                auto due = start + std::chrono::microseconds(sent * 1000000 / file.bytesPerSecond);
                std::this_thread::sleep_until(due);
            }
        }
        // A zero-size chunk ends a chunked body.
        if (file.chunked) sendAll(client, "0\r\n\r\n");
    }

    std::size_t currentHold(const std::string& path) {
        std::lock_guard hold(lock_);
        return files_[path].holdAt;
    }
    // False when the server stops meanwhile.
    bool waitWhileHeld(const std::string& path, std::size_t at) {
        std::unique_lock hold(lock_);
        if (stopping_) return false;
        if (files_[path].holdAt > at) return true;
        ++holding_;
        changed_.notify_all();
        // Woken by release(), serve() or the destructor; goes on only once the hold lies past
        // `at`.
        changed_.wait(hold, [&] { return stopping_ || files_[path].holdAt > at; });
        --holding_;
        return !stopping_;
    }

    // Guards the members up to requests_; bodyBytesSent_ is atomic instead.
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int holding_ = 0;
    std::size_t answered_ = 0;
    std::atomic<std::size_t> bodyBytesSent_{0};
    std::map<std::string, File> files_;  // bodies apart
    std::map<std::string, std::shared_ptr<const std::string>> bodies_;
    // Per-path body version, the number in the ETag.
    std::map<std::string, int> versions_;
    std::vector<std::string> requests_;
    LoopbackListener listener_;  // last: its threads use everything above
};

}  // namespace vd::test
