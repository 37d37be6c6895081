// Streams for the FLV movie whose every answer the test sets: which names exist,
// the time, the length, the status codes to raise, whether a seek works. The
// test reads back what the movie asked of them.
#pragma once

#include "platform/flash/net_stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vd::test {

// What one scripted stream is told and answers. One thread at a time.
struct ScriptedStreamState {
    std::string name;
    double time = 0;
    double duration = -1;
    bool seekWorks = true;
    std::int64_t loaded = 0, total = 0;
    std::vector<std::string> pending;  // raised at the movie's next call

    bool playing = false;
    int plays = 0, pauses = 0;
    double volume = -1;
    double volumeWhenFirstPlayed = -1;
    double seekedTo = -1;
    bool closed = false;
};

class ScriptedStream final : public flash::NetStream {
public:
    explicit ScriptedStream(std::shared_ptr<ScriptedStreamState> state) : s_(std::move(state)) {}
    ~ScriptedStream() override { s_->closed = true; }
    void play() override {
        if (s_->plays++ == 0) s_->volumeWhenFirstPlayed = s_->volume;
        s_->playing = true;
    }
    void pause() override {
        ++s_->pauses;
        s_->playing = false;
    }
    bool seek(double seconds) override {
        if (!s_->seekWorks) return false;
        s_->seekedTo = seconds;
        s_->time = seconds;
        return true;
    }
    double time() override { return s_->time; }
    double duration() override { return s_->duration; }
    std::int64_t bytesLoaded() override { return s_->loaded; }
    std::int64_t bytesTotal() override { return s_->total; }
    void setVolume(double volume) override { s_->volume = volume; }
    std::vector<std::string> takeStatus() override { return std::exchange(s_->pending, {}); }

private:
    std::shared_ptr<ScriptedStreamState> s_;
};

// Opens the names in `found` (each with a fresh state, set up by `prepare` when given)
// and records every name asked for.
struct ScriptedStreams {
    std::set<std::string> found;
    std::function<void(ScriptedStreamState&)> prepare;
    std::function<void(const std::string&)> whileOpening;  // runs inside the open, before it returns
    std::vector<std::string> requested;
    std::vector<std::shared_ptr<ScriptedStreamState>> opened;

    ScriptedStreamState& last() { return *opened.back(); }

    flash::StreamOpener opener() {
        return [this](const std::string& name) -> std::unique_ptr<flash::NetStream> {
            requested.push_back(name);
            if (whileOpening) whileOpening(name);
            if (!found.count(name)) return nullptr;
            auto state = std::make_shared<ScriptedStreamState>();
            state->name = name;
            if (prepare) prepare(*state);
            opened.push_back(state);
            return std::make_unique<ScriptedStream>(state);
        };
    }
};

}  // namespace vd::test
