// One transfer of a downloader: its libcurl handle, its file and what the
// server's answer tells about both. Lives on the engine's thread only, except
// for bytesInFile. Its callbacks never call out: they queue events, which the
// engine delivers once libcurl has returned.
#pragma once

#include "platform/http/curl_module.h"
#include "platform/http/download_engine.h"
#include "platform/http/resume_state.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vd::http {

class DownloadTransfer {
public:
    struct Event {
        int code;
        std::int64_t number1;
        std::int64_t value;
        std::int64_t number2 = 0;
    };

    // Opens the target file and prepares the handle. With a resume state that
    // names this URL and holds a validator, an HTTP transfer asks for the rest of
    // the file as it is on disk, on condition that the validator still holds;
    // otherwise the file starts empty. Null when the URL, the target or the file
    // will not do; when the file would not, `fileError` says why (see kFailed).
    // The target is never a link, nor anything but a regular file with this one
    // name: it is refused before a byte of it changes. `lib` outlives the transfer.
    static std::unique_ptr<DownloadTransfer> open(const CurlModule& lib, const DownloadParams& params,
                                                  const std::optional<ResumeState>& resume, bool resumed,
                                                  int& fileError);
    ~DownloadTransfer();
    DownloadTransfer(const DownloadTransfer&) = delete;
    DownloadTransfer& operator=(const DownloadTransfer&) = delete;

    CURL* handle() const { return curl_; }
    // libcurl is done with the handle: checks the answer, closes the file and
    // queues the closing events.
    void finish(CURLcode result);
    // Stopped from outside: closes the file, queues nothing.
    void abandon();
    std::vector<Event> takeEvents();

    ResumeState resumeState() const { return {url_, validator_, total_}; }
    std::int64_t bytesInFile() const { return position_.load(std::memory_order_relaxed); }

private:
    explicit DownloadTransfer(const CurlModule& lib) : lib_(lib) {}
    bool prepare(const DownloadParams& params, std::int64_t offset, const std::string& validator);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    // The answer's headers are complete and its first byte (or its end) is here.
    bool beginBody();
    bool writeAll(const char* data, std::size_t size);
    // `fileError`: the system's error number when writing the file failed.
    void fail(std::int64_t why, long status = 0, int fileError = 0);
    bool closeFile();

    const CurlModule& lib_;
    CURL* curl_ = nullptr;
    curl_slist* headers_ = nullptr;
    int fd_ = -1;
    int closeError_ = 0;  // errno of a failed close
    std::string url_;
    bool resumed_ = false;
    std::int64_t offset_ = 0;  // where the asked-for bytes start
    std::atomic<std::int64_t> position_{0};
    std::int64_t total_ = -1;
    std::int64_t maxBytes_ = 0;  // 0: no bound
    bool sizeSent_ = false;
    std::string validator_;
    // The answer being received; reset at each status line (redirects).
    std::string etag_;
    std::string lastModified_;
    std::string contentRange_;
    bool begun_ = false;
    bool failed_ = false;
    std::vector<Event> events_;
};

}  // namespace vd::http
