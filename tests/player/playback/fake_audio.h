// An audio engine that opens only the names it was told to, with set lengths
// and positions, and records every call.
#pragma once

#include "common/time_text.h"
#include "player/media/audio_player.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vd::test {

// Every method that touches the maps takes lock_, so tests can read results while the player calls
// in from another thread. Handles count up from 100. 0 is returned for a name that was not allowed
// and is never issued otherwise.
class FakeAudio final : public AudioPlayer {
public:
    // One entry is added per createStream call, in call order, including calls that failed.
    struct Opened {
        std::string file;
        std::string url;
    };

    // A name that opens, with its length in seconds.
    void allow(const std::string& name, double seconds) {
        std::lock_guard guard(lock_);
        // Allowing the same name again replaces its length.
        lengths_[name] = seconds;
    }
    // Names that open only with something behind them (a token).
    void allowPrefix(const std::string& prefix, double seconds) {
        std::lock_guard guard(lock_);
        prefixes_[prefix] = seconds;
    }
    std::vector<Opened> opened() {
        std::lock_guard guard(lock_);
        // Returns a copy made under the lock, so callers never see the vector while it changes.
        return opened_;
    }
    void setPositionSeconds(Handle h, double seconds) {
        std::lock_guard guard(lock_);
        positions_[h] = seconds;
    }
    float volumeOf(Handle h) {
        std::lock_guard guard(lock_);
        // A handle whose volume was never set reads 0, because operator[] inserts a default value.
        return volumes_[h];
    }
    std::int64_t seekedTo(Handle h) {
        std::lock_guard guard(lock_);
        // -1 means setPosition was never called for this handle.
        return seeks_.count(h) ? seeks_[h] : -1;
    }
    void setActivity(Handle h, audio::Activity activity) {
        std::lock_guard guard(lock_);
        activity_[h] = activity;
    }

    Handle createStream(const std::string& file, std::string_view, const std::string& url, std::int64_t) override {
        std::lock_guard guard(lock_);
        opened_.push_back({file, url});
        std::string name = url.empty() ? file : url;
        double seconds = -1;
        if (lengths_.count(name)) seconds = lengths_[name];
        for (auto& [prefix, s] : prefixes_)
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) seconds = s;
        // A failed open still leaves its Opened entry, so tests can check what was asked for.
        if (seconds < 0) return 0;
        Handle h = next_++;
        streamLengths_[h] = seconds;
        return h;
    }
    // These calls record the activity even for an unknown handle. The result only says whether the
    // handle is a live stream.
    bool play(Handle h, bool) override { return set(h, audio::Playing); }
    bool pause(Handle h) override { return set(h, audio::Paused); }
    bool stop(Handle h) override { return set(h, audio::Stopped); }
    bool freeStream(Handle h) override {
        std::lock_guard guard(lock_);
        // Only the length is erased. Activity, position and volume entries stay, but every length
        // or position query on the handle now reports -1.
        return streamLengths_.erase(h) > 0;
    }
    audio::Activity isActive(Handle h) override {
        std::lock_guard guard(lock_);
        // A handle with no recorded activity counts as Stopped.
        return activity_.count(h) ? activity_[h] : audio::Stopped;
    }
    bool setVolume(Handle h, float v) override {
        std::lock_guard guard(lock_);
        volumes_[h] = v;
        return streamLengths_.count(h) > 0;
    }
    bool setPosition(Handle h, std::int64_t bytes) override {
        std::lock_guard guard(lock_);
        seeks_[h] = bytes;
        // Only the byte offset is recorded. positionOf does not change, so tests move the position
        // with setPositionSeconds.
        return true;
    }
    std::int64_t secondsToBytes(Handle h, double s) override {
        // Example: 2.5 s gives 441000. This method takes no lock itself because known() takes
        // lock_, and std::mutex is not recursive.
        return known(h) ? static_cast<std::int64_t>(s * 176400) : -1;
    }
    // Length and position values come from lengthOf and positionOf, which report -1 for a freed or
    // unknown handle.
    std::string lengthText(Handle h) override { return mediaTimeText(lengthOf(h)); }
    int lengthMinutes(Handle h) override { return splitSeconds(lengthOf(h), time_part::kMinutes); }
    int lengthSecondsPart(Handle h) override { return splitSeconds(lengthOf(h), time_part::kSeconds); }
    std::string positionText(Handle h) override { return mediaTimeText(positionOf(h)); }
    int positionMinutes(Handle h) override { return splitSeconds(positionOf(h), time_part::kMinutes); }
    int positionSecondsPart(Handle h) override { return splitSeconds(positionOf(h), time_part::kSeconds); }
    // A full-height spectrum while the stream sounds; none when it stands still, as the engine.
    int fftData(Handle h, std::array<float, kBars>& values) override {
        // isActive takes the lock itself, so this method must not hold it. Only Playing or Stalled
        // yields values, all at 1.0.
        audio::Activity a = isActive(h);
        if (a != audio::Playing && a != audio::Stalled) return -1;
        values.fill(1.0f);
        return 1024;
    }

private:
    bool known(Handle h) {
        std::lock_guard guard(lock_);
        return streamLengths_.count(h) > 0;
    }
    bool set(Handle h, audio::Activity activity) {
        std::lock_guard guard(lock_);
        activity_[h] = activity;
        return streamLengths_.count(h) > 0;
    }
    double lengthOf(Handle h) {
        std::lock_guard guard(lock_);
        return streamLengths_.count(h) ? streamLengths_[h] : -1;
    }
    double positionOf(Handle h) {
        std::lock_guard guard(lock_);
        if (!streamLengths_.count(h)) return -1;
        // A live stream sits at 0 s until a test sets a position.
        return positions_.count(h) ? positions_[h] : 0;
    }

    std::mutex lock_;
    std::map<std::string, double> lengths_;
    std::map<std::string, double> prefixes_;
    std::map<Handle, double> streamLengths_;
    std::map<Handle, double> positions_;
    std::map<Handle, float> volumes_;
    std::map<Handle, std::int64_t> seeks_;
    std::map<Handle, audio::Activity> activity_;
    std::vector<Opened> opened_;
    // Starting at 100 keeps 0 free as the failure value of createStream.
    Handle next_ = 100;
};

}  // namespace vd::test
