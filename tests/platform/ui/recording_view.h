// A stand-in view that records what it saw at each refresh, and on which thread.
#pragma once

#include "platform/ui/control.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

class RecordingView final : public ui::ControlView {
public:
    explicit RecordingView(std::function<std::string()> read) : read_(std::move(read)) {}
    void refresh() override {
        seen.push_back(read_());
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;

private:
    std::function<std::string()> read_;
};

}  // namespace vd::test
