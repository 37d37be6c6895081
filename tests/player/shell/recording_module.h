// A module that records what the player asks of it; each step may run a test's own code.
#pragma once

#include "player/module.h"

#include <functional>
#include <string>
#include <vector>

namespace vd::test {

class RecordingModule final : public PlayerModule {
public:
    void bind(PlayerCore& player, ModuleCalls& calls) override {
        calls_.push_back("bind");
        if (onBind) onBind(player, calls);
    }
    void started() override {
        calls_.push_back("started");
        if (onStarted) onStarted();
    }
    void userExit() override {
        calls_.push_back("userExit");
        if (onUserExit) onUserExit();
    }
    void shutDown() override {
        calls_.push_back("shutDown");
        if (onShutDown) onShutDown();
    }
    const std::vector<std::string>& calls() const { return calls_; }

    std::function<void(PlayerCore&, ModuleCalls&)> onBind;
    std::function<void()> onStarted;
    std::function<void()> onUserExit;
    std::function<void()> onShutDown;

private:
    std::vector<std::string> calls_;
};

}  // namespace vd::test
