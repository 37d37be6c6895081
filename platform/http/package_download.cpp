/*
 * Drives one update package download through the DownloadEngine. newDownloader makes the engine's
 * downloader and clears the parameters, and start fills them with updatePackageParams and starts
 * the engine. onEvent re-posts each engine event to the UI loop, where takeEvent dispatches it.
 * Size and finished bytes are atomics because takeEvent writes them while size and bytesDone may
 * read them elsewhere. The install and failure handlers run on threads from hooks::spawn that
 * capture this, so the object must outlive them.
 */
#include "platform/http/package_download.h"

#include "common/hooks.h"
#include "common/paths.h"
#include "platform/http/update_package.h"
#include "platform/ui/loop.h"

namespace vd::http {

PackageDownload::PackageDownload(DownloadEngine& engine, Handlers handlers)
    : engine_(engine), handlers_(std::move(handlers)) {}

void PackageDownload::newDownloader() {
    downloader_ = engine_.newDownloader();
    params_ = DownloadParams{};
}

void PackageDownload::destroyDownloader() { engine_.destroyDownloader(downloader_); }

bool PackageDownload::start(const std::string& url, const std::string& target) {
    auto onEvent = [this](int code, std::int64_t number1, std::int64_t value, std::int64_t number2, int) {
        return this->onEvent(code, number1, value, number2);
    };
    // params_ is filled before the address check, so a refused address still leaves its parameters
    // stored, though nothing is started.
    params_ = updatePackageParams(url, target, onEvent);
    if (!paths::isNetworkPath(url)) return false;
    // A start the engine refuses is reported through its failure event.
    engine_.startDownload(downloader_, params_);
    return true;
}

int PackageDownload::onEvent(int code, std::int64_t number1, std::int64_t value, std::int64_t number2) {
    // The lambda copies the event's numbers, since the engine's call has returned by the time the
    // UI loop runs it. 0 goes back to the engine at once.
    ui::loop().post([this, code, number1, value, number2] { takeEvent(code, number1, value, number2); });
    return 0;
}

void PackageDownload::takeEvent(int code, std::int64_t number1, std::int64_t value, std::int64_t number2) {
    if (code == download_event::kTotalSize) {
        size_ = value;
        if (handlers_.onSize) handlers_.onSize(value);
    } else if (code == download_event::kFinished) {
        // finishedBytes_ is stored before the install thread starts, so bytesDone reports the
        // whole package from then on.
        finishedBytes_ = value;
        // Unpacking takes a while and may end in a message.
        hooks::spawn([this, value] { handlers_.install(value); });
    } else if (code == download_event::kFailed && handlers_.onFailure) {
        // A message waits for the user.
        const DownloadFailure failure = describeFailure(value, static_cast<long>(number1), number2);
        hooks::spawn([this, failure] { handlers_.onFailure(failure); });
    }
}

// This is the engine's live count until kFinished arrives, and the stored count after that.
std::int64_t PackageDownload::bytesDone() { return packageBytesDone(engine_, downloader_, finishedBytes_.load()); }

std::int64_t PackageDownload::speed() { return engine_.downloadSpeed(downloader_); }

}  // namespace vd::http
