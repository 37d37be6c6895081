// A server link that records what the client sends (as texts again) and
// connects or not as told (or waits while held); replies are handed to the dispatch by the test.
#pragma once

#include "common/gbk.h"
#include "online/session/reply_dispatch.h"
#include "online/session/server_link.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vd::test {

class FakeLink final : public online::ServerLink {
public:
    struct Frame {
        bool text = false;                  // a text frame, else a field array
        std::vector<std::string> elements;  // decoded; a text frame has one
        bool operator==(const Frame&) const = default;
    };

    bool connects = true;
    bool sends = true;

    bool connect(const std::string& host, int port, const online::ReplyDispatch& dispatch) override {
        {
            // A held connect waits as one to an address that never answers (bounded, so a test cannot hang).
            std::unique_lock hold(holdLock_);
            connecting_ = true;
            holdChanged_.notify_all();
            holdChanged_.wait_for(hold, std::chrono::seconds(20), [this] { return !held_; });
            connecting_ = false;
        }
        std::lock_guard guard(lock_);
        connectedTo = host + ":" + std::to_string(port);
        this->dispatch = &dispatch;
        return connects;
    }
    int sendText(std::string_view bytes) override {
        std::lock_guard guard(lock_);
        if (!sends) return 0;
        frames_.push_back({true, {gbk::toUtf8Lossy(bytes)}});
        return 1;
    }
    int sendFields(const std::vector<std::string>& elements) override {
        std::lock_guard guard(lock_);
        if (!sends || elements.empty()) return 0;
        Frame f;
        for (const std::string& e : elements) f.elements.push_back(gbk::toUtf8Lossy(e));
        frames_.push_back(std::move(f));
        rawFields_.push_back(elements);
        return 1;
    }
    void setSessionValue(int value) override { sessionValue = value; }
    // 0 unless the test scripts it.
    int queuedBytes() override { return queued ? queued() : 0; }
    void disconnect() override { disconnected = true; }

    // Connects wait from now on until release.
    void hold() {
        std::lock_guard guard(holdLock_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard guard(holdLock_);
            held_ = false;
        }
        holdChanged_.notify_all();
    }
    // True once a connect is waiting in the hold (false after the bound).
    bool waitUntilHeld() {
        std::unique_lock hold(holdLock_);
        return holdChanged_.wait_for(hold, std::chrono::seconds(10), [this] { return connecting_; });
    }

    std::vector<Frame> frames() {
        std::lock_guard guard(lock_);
        return frames_;
    }
    // The field arrays sent, element by element as bytes (file contents stay as they were).
    std::vector<std::vector<std::string>> rawFields() {
        std::lock_guard guard(lock_);
        return rawFields_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        frames_.clear();
        rawFields_.clear();
    }
    // A reply as the server would send it: texts in GBK.
    void replyText(const std::string& text) {
        dispatch->dispatchText(online::TextReply::fromGbk(*gbk::fromUtf8(text)));
    }
    void replyFields(const std::vector<std::string>& elements) {
        std::vector<std::string> bytes;
        for (const std::string& e : elements) bytes.push_back(*gbk::fromUtf8(e));
        dispatch->dispatchFields(online::FieldsReply::fromGbk(bytes));
    }

    std::string connectedTo;
    const online::ReplyDispatch* dispatch = nullptr;
    int sessionValue = 0;
    std::atomic<bool> disconnected{false};
    std::function<int()> queued;

private:
    std::mutex holdLock_;
    std::condition_variable holdChanged_;
    bool held_ = false;
    bool connecting_ = false;
    std::mutex lock_;
    std::vector<Frame> frames_;
    std::vector<std::vector<std::string>> rawFields_;
};

inline FakeLink::Frame textFrame(std::string text) { return {true, {std::move(text)}}; }
inline FakeLink::Frame fieldsFrame(std::vector<std::string> elements) { return {false, std::move(elements)}; }

}  // namespace vd::test
