// One file coming in over a connection: its bytes go to a temporary file in
// the account's upload folder until the last phase names the album; a file
// that never completes is removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vd::devserver {

struct UploadHeader {
    long long accountId = 0;
    std::string account;
    std::string duration;
    std::string title;       // the file's base name
    std::string serverName;  // identifies the upload across its phases
    std::string extension;   // ".mp3"
    std::uint32_t size = 0;
};

class UploadReceiver {
public:
    // Opens a temporary file in `folder`; ok() tells whether that worked.
    UploadReceiver(UploadHeader header, std::filesystem::path folder);
    ~UploadReceiver();
    UploadReceiver(const UploadReceiver&) = delete;
    UploadReceiver& operator=(const UploadReceiver&) = delete;

    bool ok() const { return fd_ >= 0; }
    const UploadHeader& header() const { return header_; }
    // The phases after the first must name the same account and file.
    bool belongsTo(std::string_view account, std::string_view serverName, std::uint32_t size) const;

    // False, and the upload is spoilt, when the bytes would pass the announced size.
    bool append(std::string_view chunk);
    bool complete() const { return ok() && written_ == header_.size; }
    // Renames the finished file to `target` (inside the same folder); afterwards
    // the receiver no longer owns it.
    bool moveTo(const std::filesystem::path& target);

private:
    void discard();

    UploadHeader header_;
    std::filesystem::path folder_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::uint64_t written_ = 0;
};

}  // namespace vd::devserver
