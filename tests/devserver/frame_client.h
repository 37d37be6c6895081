// A plain blocking client of the devserver's TCP port for tests: it sends
// frames (or any bytes) and reads the replies back as frames.
#pragma once

#include "common/gbk.h"
#include "common/text.h"
#include "net/channel/message_frame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::test {

inline std::string gbkOf(std::string_view utf8) { return gbk::fromUtf8(utf8).value(); }

struct Reply {
    net::FrameKind kind = net::FrameKind::Text;
    std::string text;                 // a text frame, as UTF-8
    std::vector<std::string> fields;  // a field array, each element as UTF-8 (lossy)

    // The text split at "|".
    std::vector<std::string> parts() const { return splitText(text, "|"); }
    const std::string& word() const { return kind == net::FrameKind::Text ? text : fields.at(0); }
};

// A socket connected to 127.0.0.1:port from the loopback address `from`
// (any 127.x.y.z stands for another machine); -1 when it could not connect.
inline int connectFrom(const char* from, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    if (from) {
        ::inet_pton(AF_INET, from, &at.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            return -1;
        }
    }
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class FrameClient {
public:
    explicit FrameClient(int port, const char* from = nullptr) : fd_(connectFrom(from, port)) {}
    ~FrameClient() { close(); }
    FrameClient(const FrameClient&) = delete;
    FrameClient& operator=(const FrameClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool sendRaw(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t w = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (w <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(w));
        }
        return true;
    }
    // A text frame of the GBK form of the text.
    bool sendText(std::string_view utf8) {
        std::string bytes = gbkOf(utf8);
        return sendRaw(net::frameHeader(net::FrameKind::Text, static_cast<std::uint32_t>(bytes.size())) + bytes);
    }
    // A field array of elements given as raw bytes.
    bool sendRawFields(const std::vector<std::string>& elements) {
        std::string payload = net::fieldArrayPayload(elements).value();
        return sendRaw(net::frameHeader(net::FrameKind::FieldArray, static_cast<std::uint32_t>(payload.size())) +
                       payload);
    }
    // A field array of texts, each sent as its GBK bytes.
    bool sendFields(const std::vector<std::string>& utf8) {
        std::vector<std::string> elements;
        for (const std::string& e : utf8) elements.push_back(gbkOf(e));
        return sendRawFields(elements);
    }

    // The next frame, or nothing when none came in time or the server closed.
    std::optional<Reply> next(int timeoutMs = 15000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (frames_.empty()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || fd_ < 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
            char buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closedByServer_ = true;
                return std::nullopt;
            }
            cutter_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), 1 << 30,
                         [&](net::ReceivedFrame&& f) { frames_.push_back(std::move(f)); });
        }
        net::ReceivedFrame f = std::move(frames_.front());
        frames_.pop_front();
        Reply r;
        r.kind = f.kind;
        if (f.kind == net::FrameKind::Text) r.text = gbk::toUtf8Lossy(f.payload);
        for (const std::string& e : f.elements()) r.fields.push_back(gbk::toUtf8Lossy(e));
        return r;
    }
    // The next frame whose word is `word` (catalogue pages have none: skipped like others).
    std::optional<Reply> nextWord(std::string_view word, int timeoutMs = 15000) {
        for (;;) {
            std::optional<Reply> r = next(timeoutMs);
            if (!r || r->word() == word || r->text.rfind(std::string(word) + "|", 0) == 0) return r;
        }
    }
    // Sends the album-chart request and waits for its answer: every request sent
    // before it on this connection has been handled once this returns true.
    bool sync() { return sendText("全专属") && nextWord("全专属").has_value(); }
    // True once the server has closed the connection.
    bool seesClose(int timeoutMs = 15000) {
        while (!closedByServer_ && next(timeoutMs)) {}
        return closedByServer_;
    }

private:
    int fd_ = -1;
    net::FrameCutter cutter_;
    std::deque<net::ReceivedFrame> frames_;
    bool closedByServer_ = false;
};

}  // namespace vd::test
