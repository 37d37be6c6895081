// Sending one file to the server as "文件传输" messages: "开始", the file's
// bytes in "数据" messages, "完成". While the connection has more than a chunk
// in flight it sends a byte at a time with growing pauses, and it gives the
// whole session up when the backlog passes the abort mark.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vd::online {

class ServerSession;

struct UploadFile {
    std::string path;
    std::string baseName;
    std::string serverName;
    std::string duration;  // the probe's length text
    std::string category;  // carried by "完成" where the others carry the password
    std::string albumId;   // decimal
    std::string account;
    std::string password;
};

constexpr std::size_t kUploadChunk = 40960;
constexpr int kSlowQueuedBytes = 40960;
constexpr int kAbortQueuedBytes = 819200;
// The size travels in four bytes: 4 GiB and more cannot be sent.
constexpr std::uint64_t kMaxUploadSize = 0xFFFFFFFFull;

class FileSender {
public:
    explicit FileSender(ServerSession& session) : session_(session) {}

    // 1 when "完成" went out, 0 otherwise. `progress` gets "N%" before each
    // piece. An empty file, a file of 4 GiB or more, one that cannot be opened,
    // a text with no GBK form, or a read that ends early fails it.
    int uploadFile(const UploadFile& file, const std::function<void(const std::string&)>& progress);
    // Closes the session with the server; nothing opens it again.
    void abortUpload();

private:
    ServerSession& session_;
};

}  // namespace vd::online
