/*
 * Downloads one URL into one file through a libcurl easy handle that the engine drives. open
 * checks the URL, opens the target without following links, picks the resume offset from the
 * file's size and the resume state, and prepare sets up the handle. While libcurl runs, onHeader
 * keeps the current answer's validators and range, and onBody checks the answer once through
 * beginBody, then appends through writeAll. finish closes the file and settles on kFinished or
 * kFailed. Events wait in events_ until takeEvents, and fail queues only the first failure.
 */
#include "platform/http/download_transfer.h"

#include "common/paths.h"
#include "common/text.h"
#include "platform/http/url_file_name.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::http {
namespace {

// Size of libcurl's receive buffer; each onBody call gets at most this many bytes.
constexpr long kBufferSize = 256 * 1024;
// Schemes allowed for the first address and for every redirect; webOnly picks the second list.
constexpr const char* kSchemes = "http,https,ftp";
constexpr const char* kWebSchemes = "http,https";

bool isAllowedUrl(const DownloadParams& params) {
    return paths::isNetworkPath(params.url) || (!params.webOnly && startsWithIgnoringCase(params.url, "ftp://"));
}

// The value of "Name: value" when the line is that header; empty otherwise.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view name) {
    // The match ignores case, and the name must be followed directly by ':' with more of the line
    // after it.
    if (line.size() <= name.size() || !startsWithIgnoringCase(line, name) || line[name.size()] != ':')
        return std::nullopt;
    return trimBlanks(line.substr(name.size() + 1));
}

// Only a whole string of digits counts: "12" gives 12, while "12x", "" or "-3" give nothing.
std::optional<std::int64_t> parseCount(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// "bytes first-last/total" (total may be "*"): first and total (-1 when "*").
std::optional<std::pair<std::int64_t, std::int64_t>> parseContentRange(std::string_view text) {
    if (!startsWithIgnoringCase(text, "bytes ")) return std::nullopt;
    text.remove_prefix(6);
    std::size_t dash = text.find('-'), slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
    auto first = parseCount(trimBlanks(text.substr(0, dash)));
    if (!first) return std::nullopt;
    std::string_view total = trimBlanks(text.substr(slash + 1));
    if (total == "*") return std::pair{*first, std::int64_t{-1}};
    auto count = parseCount(total);
    if (!count) return std::nullopt;
    return std::pair{*first, *count};
}

// An empty target, or a folder whose URL yields no file name, gives an empty path, which open
// refuses.
std::string resolveTarget(const DownloadParams& params) {
    if (params.target.empty()) return {};
    if (params.target.back() != '/') return params.target;
    std::string name = fileNameFromUrlPath(params.url);
    return name.empty() ? std::string() : params.target + name;
}

// Opens the target for writing without following a link at its name and
// without waiting on a FIFO, `st` telling what it opened; -1, with the errno in
// `error`, when it is no regular file of its own. The check is made on the
// opened file, before any byte of it changes: a link swapped in meanwhile is
// refused too.
int openOwnFile(const std::string& path, struct stat& st, int& error) {
    // O_NOFOLLOW fails on a link at the name, and O_NONBLOCK makes a FIFO without a reader fail
    // instead of blocking. Nothing is truncated here: open decides how much stays.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Each refusal closes the descriptor: a directory gives EISDIR and other non-regular files
    // give ENXIO. Non-blocking mode is cleared last, so writes to the file block normally.
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    else if (st.st_nlink > 1) error = EMLINK;  // a second name: its bytes are someone else's too
    else if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    else return fd;
    ::close(fd);
    return -1;
}

}  // namespace

std::unique_ptr<DownloadTransfer> DownloadTransfer::open(const CurlModule& lib, const DownloadParams& params,
                                                         const std::optional<ResumeState>& resume, bool resumed,
                                                         int& fileError) {
    // Refusals of the URL or target leave fileError at 0, unlike file errors.
    fileError = 0;
    if (!isAllowedUrl(params)) return nullptr;
    std::string path = resolveTarget(params);
    if (path.empty()) return nullptr;
    // From here on a null return destroys t, and its destructor closes the file and frees any
    // handle.
    std::unique_ptr<DownloadTransfer> t(new DownloadTransfer(lib));
    t->url_ = params.url;
    t->resumed_ = resumed;
    // A negative bound reads as 0, no bound.
    t->maxBytes_ = std::max<std::int64_t>(params.maxBytes, 0);
    struct stat st {};
    t->fd_ = openOwnFile(path, st, fileError);
    if (t->fd_ < 0) return nullptr;

    // Only an HTTP server can be asked for the rest of the very same file.
    std::string validator;
    std::int64_t offset = 0;
    if (resume && paths::isNetworkPath(params.url) && resume->url == params.url && !resume->validator.empty()) {
        // E.g. a resume total of 1000 with 1000 bytes on disk gives offset 999: the file is cut to
        // 999 and the last byte is asked for again. 500 bytes on disk give 500, and an empty file
        // starts over.
        offset = st.st_size;
        // A complete file still asks for its last byte, to learn that it is still the same.
        if (resume->total > 0) offset = std::min(offset, resume->total - 1);
        if (offset > 0) validator = resume->validator;
        else offset = 0;
    }
    // Only a file longer than its kept part is cut: ext4 writes a file cut to
    // nothing back whole when it is closed, which would double a new file's cost.
    if ((st.st_size != offset && ::ftruncate(t->fd_, offset) != 0) || ::lseek(t->fd_, offset, SEEK_SET) != offset) {
        fileError = errno;
        return nullptr;
    }
    // offset_ marks where the asked-for bytes start and position_ where the next write lands; both
    // begin at the kept length.
    t->offset_ = offset;
    t->position_ = offset;
    t->validator_ = validator;
    // The stored size is kept only for a conditional request, so resumeState still holds it before
    // any answer arrives.
    if (resume && !validator.empty()) t->total_ = resume->total;
    // A failing prepare gives null with fileError 0.
    if (!t->prepare(params, offset, validator)) return nullptr;
    return t;
}

// The header list is freed only after the handle that points at it is cleaned up.
DownloadTransfer::~DownloadTransfer() {
    if (curl_) lib_.easyCleanup(curl_);
    if (headers_) lib_.slistFreeAll(headers_);
    if (fd_ >= 0) ::close(fd_);
}

bool DownloadTransfer::prepare(const DownloadParams& params, std::int64_t offset, const std::string& validator) {
    curl_ = lib_.easyInit();
    if (!curl_) return false;
    lib_.easySetopt(curl_, CURLOPT_URL, params.url.c_str());
    const char* schemes = params.webOnly ? kWebSchemes : kSchemes;
    // The redirect list matches the first one, so webOnly holds across up to 5 redirects.
    lib_.easySetopt(curl_, CURLOPT_PROTOCOLS_STR, schemes);
    lib_.easySetopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, schemes);
    lib_.easySetopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    lib_.easySetopt(curl_, CURLOPT_MAXREDIRS, 5L);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which a program with several
    // threads needs.
    lib_.easySetopt(curl_, CURLOPT_NOSIGNAL, 1L);
    lib_.easySetopt(curl_, CURLOPT_BUFFERSIZE, kBufferSize);
    if (params.connectTimeoutMs() > 0) {
        lib_.easySetopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(params.connectTimeoutMs()));
    }
    if (params.stallTimeoutMs() > 0) {
        // Fails once the transfer stays below 1 byte per second for the stall time in whole
        // seconds: 20000 ms gives 20 s, and anything under 2000 ms gives 1 s.
        lib_.easySetopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        lib_.easySetopt(curl_, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(params.stallTimeoutMs()) / 1000));
    }
    if (startsWithIgnoringCase(params.url, "ftp://")) {
        lib_.easySetopt(curl_, CURLOPT_USERNAME, params.userName.c_str());
        lib_.easySetopt(curl_, CURLOPT_PASSWORD, params.password.c_str());
    }
    if (offset > 0) {
        // An open range such as "999-"; libcurl copies string options, so the local string may end
        // here.
        std::string range = std::to_string(offset) + "-";
        lib_.easySetopt(curl_, CURLOPT_RANGE, range.c_str());
        // A line break would split the If-Range header, so such a validator leaves the transfer
        // unprepared. With If-Range the server sends 206 only while the validator holds, else 200
        // with the whole file.
        if (validator.find_first_of("\r\n") != std::string::npos) return false;
        headers_ = lib_.slistAppend(nullptr, ("If-Range: " + validator).c_str());
        if (!headers_) return false;
        lib_.easySetopt(curl_, CURLOPT_HTTPHEADER, headers_);
    }
    lib_.easySetopt(curl_, CURLOPT_HEADERFUNCTION, &DownloadTransfer::onHeader);
    lib_.easySetopt(curl_, CURLOPT_HEADERDATA, this);
    lib_.easySetopt(curl_, CURLOPT_WRITEFUNCTION, &DownloadTransfer::onBody);
    lib_.easySetopt(curl_, CURLOPT_WRITEDATA, this);
    return true;
}

std::size_t DownloadTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<DownloadTransfer*>(self);
    std::string_view line(data, size * count);
    // Each status line begins a new answer (a redirect or an interim one), so the previous
    // answer's headers are dropped.
    if (line.starts_with("HTTP/")) {
        t->etag_.clear();
        t->lastModified_.clear();
        t->contentRange_.clear();
    } else if (auto v = headerValue(line, "ETag")) {
        t->etag_ = *v;
    } else if (auto v = headerValue(line, "Last-Modified")) {
        t->lastModified_ = *v;
    } else if (auto v = headerValue(line, "Content-Range")) {
        t->contentRange_ = *v;
    }
    // Returning anything but the full count would make libcurl abort the transfer.
    return size * count;
}

std::size_t DownloadTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<DownloadTransfer*>(self);
    // Returning 0 makes libcurl stop with a write error; the cause is already queued through fail,
    // so finish adds nothing.
    if (!t->begun_ && !t->beginBody()) return 0;
    if (t->failed_ || !t->writeAll(data, size * count)) return 0;
    return size * count;
}

bool DownloadTransfer::beginBody() {
    begun_ = true;
    long status = 0;
    lib_.easyGetinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    // The length stays -1 when the answer gave none.
    lib_.easyGetinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const char* scheme = nullptr;
    lib_.easyGetinfo(curl_, CURLINFO_SCHEME, &scheme);
    // The scheme is that of the last connection, after any redirect.
    bool http = scheme && startsWithIgnoringCase(scheme, "http");

    if (http) {
        if (status < 200 || status > 299) {
            fail(0, status);
            return false;
        }
        // A 206 counts only when a range was asked for and it starts exactly at offset_.
        if (status == 206) {
            auto range = parseContentRange(contentRange_);
            // Bytes from anywhere but where the file ends would corrupt it.
            if (offset_ == 0 || !range || range->first != offset_) {
                fail(0, status);
                return false;
            }
            // E.g. offset 500 with "bytes 500-999/1000" gives 1000; with "*" and a length of 500
            // it gives 500 + 500 = 1000; with neither it is -1.
            total_ = range->second >= 0 ? range->second : (length >= 0 ? offset_ + length : -1);
        } else {
            // The whole file came: it replaces whatever the file held.
            if (offset_ > 0 && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)) {
                fail(0, status);
                return false;
            }
            offset_ = 0;
            position_ = 0;
            total_ = length;
        }
        // A strong ETag is preferred; a weak one (W/) cannot back If-Range, so Last-Modified is
        // used instead.
        std::string fresh = !etag_.empty() && !etag_.starts_with("W/") ? etag_ : lastModified_;
        // A 206 without a validator was granted on the one the request named.
        if (!fresh.empty() || status != 206) validator_ = fresh;
    } else {
        total_ = length;
    }
    // An announced size above the bound fails before any byte is written, e.g. a total of 5000
    // against maxBytes 4000.
    if (maxBytes_ > 0 && total_ > maxBytes_) {
        fail(CURLE_FILESIZE_EXCEEDED, status);
        return false;
    }
    if (resumed_) events_.push_back({download_event::kRunningAgain, 0, 0});
    if (total_ >= 0) {
        events_.push_back({download_event::kTotalSize, 0, total_});
        sizeSent_ = true;
    }
    return true;
}

bool DownloadTransfer::writeAll(const char* data, std::size_t size) {
    // Never more than the answer announced, nor than the bound when it announced nothing.
    const std::int64_t limit = total_ >= 0 ? total_ : maxBytes_;
    // E.g. a total of 1000 at position 900 refuses a 200-byte chunk before writing any of it; with
    // no total and no bound nothing is checked.
    if ((total_ >= 0 || maxBytes_ > 0) && static_cast<std::int64_t>(size) > limit - position_.load()) {
        fail(CURLE_FILESIZE_EXCEEDED);
        return false;
    }
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        // A write cut short by a signal is retried, and a partial write goes on from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(CURLE_WRITE_ERROR, 0, n < 0 ? errno : 0);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        // Only the engine thread writes position_, so a relaxed load and store suffice;
        // bytesInFile reads it from other threads.
        position_.store(position_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    return true;
}

void DownloadTransfer::fail(std::int64_t why, long status, int fileError) {
    // Only the first failure is queued; later ones, such as libcurl's result after a refused
    // chunk, are dropped.
    if (failed_) return;
    failed_ = true;
    events_.push_back({download_event::kFailed, status, why, fileError});
}

bool DownloadTransfer::closeFile() {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    // closeError_ keeps the errno for finish to report.
    if (result != 0) closeError_ = errno;
    return result == 0;
}

void DownloadTransfer::finish(CURLcode result) {
    // An answer that ended without a body byte, such as an empty file or a bare 404, still gets
    // beginBody's checks and events.
    if (result == CURLE_OK && !begun_) beginBody();
    // The file is closed first, whichever way the transfer ended.
    bool closed = closeFile();
    if (failed_) return;
    std::int64_t bytes = position_.load();
    if (result != CURLE_OK) {
        long status = 0;
        lib_.easyGetinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        fail(result, status);
        return;
    }
    // E.g. a total of 1000 with 900 bytes written fails as CURLE_PARTIAL_FILE, and a failed close
    // fails as CURLE_WRITE_ERROR with its errno.
    if (!closed || (total_ >= 0 && bytes != total_)) {
        fail(closed ? CURLE_PARTIAL_FILE : CURLE_WRITE_ERROR, 0, closed ? 0 : closeError_);
        return;
    }
    if (!sizeSent_) events_.push_back({download_event::kTotalSize, 0, bytes});
    // total_ becomes the file's length, so a resume state taken now asks only for the last byte.
    total_ = bytes;
    events_.push_back({download_event::kFinished, 0, bytes});
}

// The partial file stays as it is, and the handle lives until destruction.
void DownloadTransfer::abandon() { closeFile(); }

// Hands over the queued events and leaves the queue empty.
std::vector<DownloadTransfer::Event> DownloadTransfer::takeEvents() {
    std::vector<Event> out;
    out.swap(events_);
    return out;
}

}  // namespace vd::http
