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
    void started(std::function<void()> goOn) override {
        calls_.push_back("started");
        if (onStarted) onStarted();
        if (holdStart) heldGoOn = std::move(goOn);
        else goOn();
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
    // The start-up waits on this module until the test calls heldGoOn.
    bool holdStart = false;
    std::function<void()> heldGoOn;

private:
    std::vector<std::string> calls_;
};

}  // namespace vd::test
