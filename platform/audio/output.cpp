#include "platform/audio/output.h"

#include <chrono>

namespace vd::audio {
namespace {

constexpr const char* kSilentDriver = "dummy";
constexpr int kBufferFrames = 2048;
// How long a stopped device waits for a starting stream's first samples before it starts without them.
constexpr auto kStartWait = std::chrono::milliseconds(200);

}  // namespace

void Output::fill(void* self, std::uint8_t* bytes, int size) {
    auto* output = static_cast<Output*>(self);
    // Read before mixing: a stream added after this reading comes with a later wake.
    std::uint64_t wakes = output->wakes_.load();
    auto frames = static_cast<std::size_t>(size) / 4;
    bool played = output->mixer_.render(reinterpret_cast<std::int16_t*>(bytes), frames, output->rate_);
    if (wakes != output->seenWakes_ || played) {
        output->seenWakes_ = wakes;
        output->silentFrames_ = 0;
        return;
    }
    // A quarter of a second of silence lets whatever was played before it leave the device.
    const auto quiet = static_cast<std::size_t>(output->rate_) / 4;
    bool wasBelow = output->silentFrames_ < quiet;
    output->silentFrames_ += frames;
    if (wasBelow && output->silentFrames_ >= quiet) output->requestStop(wakes);
}

std::unique_ptr<Output> Output::open(int device, int rate, const std::string& driver, Mixer& mixer) {
    if (rate <= 0 || device < -1) return nullptr;
    std::unique_ptr<Output> output(new Output(device, rate, driver, mixer));
    output->controller_ = std::thread([o = output.get()] {
        o->control();
        if (o->sdl_) o->sdl_->threadDone();  // SDL was started on this thread
    });
    return output;
}

bool Output::firstStart() {
    const MediaModule* module = mediaModule();
    if (!module) return false;
    sdl_ = &module->sound;
    bool opened = false;
    if (deviceIndex_ != 0 && sdl_->audioInit(askedDriver_.empty() ? nullptr : askedDriver_.c_str()) == 0) {
        const char* name = deviceIndex_ >= 1 ? sdl_->audioDeviceName(deviceIndex_ - 1) : nullptr;
        if (deviceIndex_ < 1 || name) {
            driver_ = sdl_->currentAudioDriver();
            deviceName_ = name ? name : "";
            opened = start();
        }
        if (!opened) sdl_->audioQuit();
    }
    if (!opened) {
        if (sdl_->audioInit(kSilentDriver) != 0) {
            sdl_ = nullptr;
            return false;
        }
        driver_ = kSilentDriver;
        deviceName_.clear();
        if (!start()) {
            sdl_->audioQuit();
            sdl_ = nullptr;
            return false;
        }
    }
    return true;
}

bool Output::start() {
    auto attempt = [this] {
        seenWakes_ = wakes_.load();
        silentFrames_ = 0;
        device_ = sdl_->openDevice(deviceName_.empty() ? nullptr : deviceName_.c_str(), rate_, kBufferFrames,
                                   &Output::fill, this);
        return device_ != 0;
    };
    if (!attempt()) {
        // The device went away while it was closed: play on, silently.
        if (driver_ == kSilentDriver) return false;
        sdl_->audioQuit();
        if (sdl_->audioInit(kSilentDriver) != 0) return false;
        driver_ = kSilentDriver;
        deviceName_.clear();
        if (!attempt()) return false;
    }
    sdl_->resumeDevice(device_);
    running_ = true;
    return true;
}

void Output::stop() {
    sdl_->closeDevice(device_);  // waits for a fill in progress
    device_ = 0;
    running_ = false;
}

void Output::wake() {
    {
        std::lock_guard guard(lock_);
        ++wakes_;
    }
    changed_.notify_one();
}

void Output::requestStop(std::uint64_t wakes) {
    {
        std::lock_guard guard(lock_);
        stopRequested_ = true;
        stopAt_ = wakes;
    }
    changed_.notify_one();
}

void Output::control() {
    std::uint64_t handled = 0;  // wakes_ as the device last started or was last kept running
    std::unique_lock lock(lock_);
    handled = wakes_.load();
    for (;;) {
        changed_.wait(lock, [&] {
            return quit_ || (device_ == 0 && wakes_.load() != handled) || (device_ != 0 && stopRequested_);
        });
        if (quit_) return;
        handled = wakes_.load();
        if (device_ == 0) {
            lock.unlock();
            // The device starts with the new stream's sound, not with silence before it.
            mixer_.waitForStarts(std::chrono::steady_clock::now() + kStartWait);
            if (sdl_) start();
            else firstStart();
            lock.lock();
            stopRequested_ = false;  // a request from before the start is stale
            continue;
        }
        stopRequested_ = false;
        if (stopAt_ != handled) continue;  // a stream started since the silence began
        lock.unlock();
        stop();
        lock.lock();
    }
}

Output::~Output() {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    changed_.notify_one();
    if (controller_.joinable()) controller_.join();
    if (device_ != 0) stop();
    if (sdl_) sdl_->audioQuit();
}

}  // namespace vd::audio
