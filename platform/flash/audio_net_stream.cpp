/*
 * Adapts an audio-engine stream handle to the NetStream interface. openAudioStream opens a name as
 * an address when the engine calls it streamable, and otherwise as a local file whose size it
 * records. It then wraps the handle, which the wrapper frees when destroyed. takeStatus turns the
 * engine's activity into NetStream codes, and the started, paused, full and ended flags make each
 * change reported once.
 */
#include "platform/flash/audio_net_stream.h"

#include "platform/audio/engine.h"
#include "platform/audio/url_policy.h"

#include <filesystem>

namespace vd::flash {
namespace {

class AudioNetStream final : public NetStream {
public:
    // `fileSize` is 0 for an address: how much of it has arrived is not known.
    AudioNetStream(audio::StreamHandle handle, std::int64_t fileSize) : handle_(handle), fileSize_(fileSize) {}
    ~AudioNetStream() override { audio::freeStream(handle_); }

    void play() override {
        started_ = true;
        paused_ = false;
        audio::play(handle_, false);
    }

    void pause() override {
        paused_ = true;
        audio::pause(handle_);
    }

    bool seek(double seconds) override {
        // Written as !(seconds >= 0) so that NaN, which fails every comparison, is refused along
        // with negative times.
        if (!(seconds >= 0)) return false;
        std::int64_t bytes = audio::secondsToBytes(handle_, seconds);
        if (bytes < 0 || !audio::setPosition(handle_, bytes)) return false;
        // After a jump, the next Playing activity is reported as Buffer.Full again.
        full_ = false;
        // A stream that had played to its end plays again from there.
        if (ended_ && !paused_) {
            ended_ = false;
            audio::play(handle_, false);
        }
        return true;
    }

    double time() override {
        double seconds = audio::bytesToSeconds(handle_, audio::position(handle_));
        return seconds > 0 ? seconds : 0;
    }

    double duration() override {
        std::int64_t length = audio::length(handle_);
        return length < 0 ? -1 : audio::bytesToSeconds(handle_, length);
    }

    // Both byte counts give the file size, so the movie's buffer fill is 100 for any non-empty
    // local file and 0 for an address.
    std::int64_t bytesLoaded() override { return fileSize_; }
    std::int64_t bytesTotal() override { return fileSize_; }

    void setVolume(double volume) override { audio::setVolume(handle_, static_cast<float>(volume)); }

    std::vector<std::string> takeStatus() override {
        if (!started_ || ended_ || paused_) return {};
        switch (audio::activity(handle_)) {
        // Stopped means played to the end: Flush then Stop, in that order, and ended_ silences
        // later calls until a seek clears it.
        case audio::Stopped: ended_ = true; return {std::string(status::kBufferFlush), std::string(status::kPlayStop)};
        case audio::Playing:
            if (full_) return {};
            full_ = true;
            return {std::string(status::kBufferFull)};
        case audio::Stalled:
            if (!full_) return {};
            full_ = false;
            return {std::string(status::kBufferEmpty)};
        default: return {};
        }
    }

private:
    const audio::StreamHandle handle_;
    const std::int64_t fileSize_;
    bool started_ = false;
    bool paused_ = false;
    bool full_ = false;   // data is flowing to the output
    bool ended_ = false;  // played to the end; reported once
};

}  // namespace

std::unique_ptr<NetStream> openAudioStream(const std::string& name) {
    if (name.empty()) return nullptr;
    audio::StreamHandle handle = 0;
    std::int64_t size = 0;
    if (audio::isStreamableUrl(name)) {
        handle = audio::openUrl(name);
    } else {
        std::error_code failed;
        auto fileSize = std::filesystem::file_size(name, failed);
        // A file whose size cannot be read is not opened at all.
        if (failed) return nullptr;
        size = static_cast<std::int64_t>(fileSize);
        handle = audio::openFile(name);
    }
    if (handle == 0) return nullptr;
    return std::make_unique<AudioNetStream>(handle, size);
}

}  // namespace vd::flash
