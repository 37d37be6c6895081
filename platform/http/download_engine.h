// The download engine that the player's download manager and the launcher
// share: downloaders that fetch one URL each into a file, stop with a resume
// state and go on from it, and report what happens through an event callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vd::http {

// Event codes passed to DownloadParams::eventCallback.
namespace download_event {
// value: the total size in bytes. Sent once the server's answer is accepted and
// the size is known; when the server gave no size, right before kFinished.
inline constexpr int kTotalSize = 3;
// value: the bytes in the file. The answer was 2xx, every expected byte is in
// the file and the file is closed.
inline constexpr int kFinished = 4;
// A resumed transfer's answer was accepted: it runs again.
inline constexpr int kRunningAgain = 7;
// The transfer failed; value: the libcurl result, number1: the HTTP status,
// number2: the system's error number when opening or writing the file failed
// (a full disk; EMLINK for a file with a second name), else 0. The file keeps
// what it had; the downloader may be resumed.
inline constexpr int kFailed = 8;
}  // namespace download_event

// (event code, number1, value, number2, downloader id) -> ignored result.
using DownloadEventCallback =
    std::function<int(int code, std::int64_t number1, std::int64_t value, std::int64_t number2, int objectId)>;
// (number, text, text, number, number); the engine never calls it.
using DownloadInfoCallback =
    std::function<void(std::int64_t, const std::string&, const std::string&, std::int64_t, std::int64_t)>;

// What a transfer is started with. The numbered settings are passed through as
// the callers have always set them; the engine reads two of them, through the
// names below.
struct DownloadParams {
    // Milliseconds a connection may take to open; 0: no bound.
    int connectTimeoutMs() const { return setting8; }
    // Milliseconds a transfer may go without receiving a byte before it fails; 0: no bound.
    int stallTimeoutMs() const { return setting10; }

    int setting1 = 1;
    std::string url;  // http://, https:// or ftp://
    // A file path, or a folder ending in "/": the file then takes the last
    // segment of the URL's path as its name. A link, or anything but a regular
    // file with no other name, at the file's name is refused untouched.
    std::string target;
    std::string userName = "anonymous";  // FTP only
    std::string password = "anonymous@example.com";
    int setting6 = 1;
    int setting7 = 0;
    int setting8 = 20000;
    int setting9 = 20000;
    int setting10 = 20000;
    int setting11 = 1000;
    int setting12 = 20480;
    int setting13 = 1024;
    DownloadInfoCallback infoCallback;
    DownloadEventCallback eventCallback;
    std::string setting16;
    int setting17 = 1;
    std::string fileTypes = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm";
    std::string setting19;
    std::string setting20;
    // Only http and https, on the first address and on every redirect.
    bool webOnly = false;
    // Most bytes the file may take; more, announced or received, fails the
    // transfer. 0: no bound.
    std::int64_t maxBytes = 0;
};

// How a transfer is stopped. Callers pass 2, keeping the partial file and a
// resume state, the only way the engine stops.
enum class StopMode : int { KeepForResume = 2 };

// A downloader is named by its id: never 0, never used twice in a process.
struct Downloader {
    int id = 0;
    bool operator==(const Downloader&) const = default;
};

class DownloadEngine {
public:
    virtual ~DownloadEngine() = default;

    // Starts the engine's thread; the numbers are accepted and not used.
    virtual void startEngine(int, int, int) = 0;
    // A new downloader, with its id at once. Any thread.
    virtual Downloader newDownloader() = 0;
    // Starts the transfer and returns at once; false when it could not start
    // (an event kFailed follows).
    virtual bool startDownload(Downloader downloader, const DownloadParams& params) = 0;
    // Aborts the transfer and returns once it has ended and its file is closed.
    // True, with the resume state in `resumeState`, for a downloader that was
    // started (a finished one too: its state makes a resume ask for the last byte
    // only).
    virtual bool stopDownload(Downloader downloader, std::string& resumeState, StopMode mode) = 0;
    // Goes on from the real size of the target file when the resume state holds
    // a validator the server still confirms (a 206 answer appends), otherwise
    // starts again from byte 0. An empty or unreadable resume state starts from
    // byte 0. False when the downloader runs or its file cannot be opened; a
    // file that could not be opened says why with an event kFailed.
    virtual bool resumeDownload(Downloader downloader, const DownloadParams& params,
                                const std::string& resumeState) = 0;
    // The resume state a stop would give now, without stopping the transfer:
    // what a list saved while it runs needs to go on after a crash. False for a
    // downloader that was never started.
    virtual bool currentResumeState(Downloader downloader, std::string& resumeState) {
        (void)downloader;
        (void)resumeState;
        return false;
    }
    // Bytes in the file of a running transfer; 0 when it does not run.
    virtual std::int64_t bytesDone(Downloader downloader) = 0;
    // Bytes per second over about the last two seconds; 0 when it does not run.
    virtual std::int64_t downloadSpeed(Downloader downloader) = 0;
    virtual int downloaderId(Downloader downloader) = 0;
    // Aborts and forgets the downloader; no event of it is delivered after this
    // returns.
    virtual void destroyDownloader(Downloader downloader) = 0;
};

// Calls into the engine wait for its thread, which runs the event callbacks: a
// callback must therefore never wait for a thread that may be calling into the
// engine (the download manager posts its events to the UI thread).

}  // namespace vd::http
