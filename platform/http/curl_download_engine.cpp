/*
 * Runs libcurl downloads on one engine thread, which owns the multi handle, the slots' transfer
 * state and the pending-event queue. Most public calls marshal their work onto that thread through
 * runOnEngine and wait for it, while bytesDone and downloadSpeed read a slot's atomic fields
 * directly. Each turn of the loop runs queued tasks, drives the multi handle and moves finished
 * transfers to Ended. It also samples byte counts for the speed meter and hands queued events to
 * callbacks outside libcurl calls, then polls or sleeps. Slots are held by shared pointers, so a
 * slot found by id stays alive even if it is erased meanwhile.
 */
#include "platform/http/curl_download_engine.h"

#include "platform/http/curl_module.h"
#include "platform/http/download_transfer.h"
#include "platform/http/speed_meter.h"

#include <future>

namespace vd::http {
namespace {

// While transfers run, the thread looks at them at least this often; with none
// it sleeps until a call hands it work (or libcurl's own timers are due).
constexpr int kPollMs = 250;
constexpr int kIdlePollMs = 24 * 60 * 60 * 1000;
constexpr auto kSampleEvery = std::chrono::milliseconds(100);

}  // namespace

struct CurlDownloadEngine::Slot {
    // Idle until a first begin. Ended after a failed begin, a stop or completion, and from then on
    // last holds a resume state to hand out.
    enum class State { Idle, Running, Ended };

    explicit Slot(int id) : id(id) {}
    const int id;
    // Engine thread only.
    State state = State::Idle;
    std::unique_ptr<DownloadTransfer> transfer;
    DownloadEventCallback callback;
    ResumeState last;
    SpeedMeter::Clock::time_point lastSample{};
    // Any thread.
    std::atomic<bool> running{false};
    std::atomic<std::int64_t> bytes{0};
    SpeedMeter speed;
};

CurlDownloadEngine::CurlDownloadEngine() = default;

CurlDownloadEngine::~CurlDownloadEngine() {
    {
        std::lock_guard hold(lock_);
        // quit_ is set under the lock, so the loop sees it either in its task swap or in its wait
        // predicate.
        quit_ = true;
    }
    if (thread_.joinable()) {
        wake();
        thread_.join();
    }
    if (multi_) lib_->multiCleanup(multi_);
}

void CurlDownloadEngine::wake() {
    CURLM* multi;
    {
        std::lock_guard hold(lock_);
        // multi_ is read under the lock because ensureMulti sets it on the engine thread while
        // other threads call wake.
        multi = multi_;
    }
    // A wake-up of the multi handle lasts until its next wait: none is lost.
    if (multi) lib_->multiWakeup(multi);
    else woken_.notify_one();
}

void CurlDownloadEngine::startEngine(int, int, int) { ensureStarted(); }

void CurlDownloadEngine::ensureStarted() {
    std::call_once(started_, [this] {
        thread_ = std::thread([this] {
            // The new thread sets threadId_ itself, so runOnEngine called from a callback on that
            // thread runs its work inline instead of waiting on itself.
            threadId_ = std::this_thread::get_id();
            run();
        });
    });
}

bool CurlDownloadEngine::onEngineThread() const { return std::this_thread::get_id() == threadId_.load(); }

bool CurlDownloadEngine::runOnEngine(const std::function<void()>& work) {
    if (onEngineThread()) {
        work();
        return true;
    }
    ensureStarted();
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard hold(lock_);
        // After quit the task would never run, so the caller gets false instead of waiting
        // forever.
        if (quit_) return false;
        // The task refers to work and done by reference; both stay alive because the caller waits
        // on finished until the task has run.
        tasks_.push_back([&] {
            work();
            done.set_value();
        });
    }
    wake();
    finished.wait();
    return true;
}

std::shared_ptr<CurlDownloadEngine::Slot> CurlDownloadEngine::find(int id) {
    std::lock_guard hold(lock_);
    auto it = downloaders_.find(id);
    return it == downloaders_.end() ? nullptr : it->second;
}

Downloader CurlDownloadEngine::newDownloader() {
    int id = nextId_++;
    std::lock_guard hold(lock_);
    downloaders_.emplace(id, std::make_shared<Slot>(id));
    return Downloader{id};
}

bool CurlDownloadEngine::startDownload(Downloader downloader, const DownloadParams& params) {
    bool ok = false;
    runOnEngine([&] {
        auto slot = find(downloader.id);
        if (slot && slot->state != Slot::State::Running) ok = begin(*slot, params, nullptr);
    });
    return ok;
}

bool CurlDownloadEngine::resumeDownload(Downloader downloader, const DownloadParams& params,
                                        const std::string& resumeState) {
    bool ok = false;
    runOnEngine([&] {
        auto slot = find(downloader.id);
        if (slot && slot->state != Slot::State::Running) ok = begin(*slot, params, &resumeState);
    });
    return ok;
}

bool CurlDownloadEngine::stopDownload(Downloader downloader, std::string& resumeState, StopMode) {
    bool ok = false;
    runOnEngine([&] {
        auto slot = find(downloader.id);
        if (!slot) return;
        if (slot->state == Slot::State::Running) end(*slot);
        // A slot that never began has no resume state, so the stop reports false.
        if (slot->state == Slot::State::Idle) return;
        resumeState = encodeResumeState(slot->last);
        ok = true;
    });
    return ok;
}

bool CurlDownloadEngine::currentResumeState(Downloader downloader, std::string& resumeState) {
    bool ok = false;
    runOnEngine([&] {
        auto slot = find(downloader.id);
        if (!slot || slot->state == Slot::State::Idle) return;
        resumeState =
            encodeResumeState(slot->state == Slot::State::Running ? slot->transfer->resumeState() : slot->last);
        ok = true;
    });
    return ok;
}

std::int64_t CurlDownloadEngine::bytesDone(Downloader downloader) {
    auto slot = find(downloader.id);
    return slot && slot->running ? slot->bytes.load() : 0;
}

std::int64_t CurlDownloadEngine::downloadSpeed(Downloader downloader) {
    auto slot = find(downloader.id);
    return slot && slot->running ? slot->speed.bytesPerSecond() : 0;
}

void CurlDownloadEngine::destroyDownloader(Downloader downloader) {
    runOnEngine([&] {
        auto slot = find(downloader.id);
        if (!slot) return;
        if (slot->state == Slot::State::Running) end(*slot);
        // Removed from the map only after end, so deliver drops any events still queued for this
        // id.
        std::lock_guard hold(lock_);
        downloaders_.erase(downloader.id);
    });
}

bool CurlDownloadEngine::ensureMulti() {
    if (multi_) return true;
    const CurlModule* lib = curlModule();
    CURLM* multi = lib ? lib->multiInit() : nullptr;
    if (!multi) return false;
    lib_ = lib;
    std::lock_guard hold(lock_);
    multi_ = multi;
    return true;
}

bool CurlDownloadEngine::begin(Slot& slot, const DownloadParams& params, const std::string* resumeState) {
    std::optional<ResumeState> resume;
    // resumeState != nullptr tells open this is a resume even when the string did not decode.
    if (resumeState) resume = decodeResumeState(*resumeState);
    std::unique_ptr<DownloadTransfer> transfer;
    int fileError = 0;
    if (ensureMulti()) transfer = DownloadTransfer::open(*lib_, params, resume, resumeState != nullptr, fileError);
    // Stored before the failure path, so the failure event below goes to the callback of this
    // attempt.
    slot.callback = params.eventCallback;
    if (!transfer || lib_->multiAddHandle(multi_, transfer->handle()) != CURLM_OK) {
        // What a stop returns stays as it was: a later try may still go on.
        if (slot.state == Slot::State::Idle) slot.last = ResumeState{params.url, {}, -1};
        slot.state = Slot::State::Ended;
        // A resume reports its failure by its result, and says why only when its file refused it.
        if (fileError != 0)
            pending_.push_back({slot.id, download_event::kFailed, 0, CURLE_WRITE_ERROR, slot.callback, fileError});
        else if (!resumeState)
            pending_.push_back({slot.id, download_event::kFailed, 0, CURLE_FAILED_INIT, slot.callback});
        return false;
    }
    // A resumed transfer starts counting from the bytes already in its file. The speed meter
    // restarts from the same count, so those old bytes do not show as speed.
    slot.bytes = transfer->bytesInFile();
    slot.speed.restart(slot.bytes);
    slot.lastSample = SpeedMeter::Clock::now();
    slot.transfer = std::move(transfer);
    slot.state = Slot::State::Running;
    slot.running = true;
    active_[slot.transfer->handle()] = find(slot.id);
    return true;
}

void CurlDownloadEngine::end(Slot& slot) {
    // Called only for a Running slot, since it uses the transfer. The resume state is copied into
    // last before the transfer is freed.
    lib_->multiRemoveHandle(multi_, slot.transfer->handle());
    active_.erase(slot.transfer->handle());
    slot.transfer->abandon();
    slot.last = slot.transfer->resumeState();
    slot.transfer.reset();
    slot.state = Slot::State::Ended;
    slot.running = false;
    slot.bytes = 0;
}

void CurlDownloadEngine::collect(Slot& slot) {
    for (const auto& e : slot.transfer->takeEvents())
        pending_.push_back({slot.id, e.code, e.number1, e.value, slot.callback, e.number2});
}

void CurlDownloadEngine::takeFinished() {
    int left = 0;
    while (CURLMsg* message = lib_->multiInfoRead(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* handle = message->easy_handle;
        CURLcode result = message->data.result;
        auto it = active_.find(handle);
        if (it == active_.end()) continue;
        std::shared_ptr<Slot> slot = it->second;
        active_.erase(it);
        lib_->multiRemoveHandle(multi_, handle);
        slot->transfer->finish(result);
        collect(*slot);
        slot->last = slot->transfer->resumeState();
        slot->state = Slot::State::Ended;
        slot->transfer.reset();
        slot->running = false;
        slot->bytes = 0;
    }
}

// Outside every libcurl call, so that a callback may call into the engine.
void CurlDownloadEngine::deliver() {
    std::vector<PendingEvent> events;
    // Swapped out first, so a callback that calls into the engine and adds events does not disturb
    // this loop.
    events.swap(pending_);
    for (PendingEvent& e : events) {
        if (!e.callback || !find(e.id)) continue;  // destroyed meanwhile
        e.callback(e.code, e.number1, e.value, e.number2, e.id);
    }
}

void CurlDownloadEngine::run() {
    for (;;) {
        std::deque<std::function<void()>> tasks;
        bool quitting;
        {
            std::lock_guard hold(lock_);
            tasks.swap(tasks_);
            quitting = quit_;
        }
        // Tasks run before the quit check, so callers waiting in runOnEngine are released even
        // while quitting.
        for (auto& task : tasks) task();
        if (quitting) break;

        if (multi_) {
            int running = 0;
            lib_->multiPerform(multi_, &running);
            takeFinished();
            auto now = SpeedMeter::Clock::now();
            for (auto& [handle, slot] : active_) {
                collect(*slot);
                slot->bytes = slot->transfer->bytesInFile();
                if (now - slot->lastSample >= kSampleEvery) {
                    slot->speed.sample(slot->bytes, now);
                    slot->lastSample = now;
                }
            }
        }
        deliver();
        // A task handed over from here on wakes the handle that this sees (see wake).
        std::unique_lock hold(lock_);
        if (!tasks_.empty() || quit_) continue;
        if (!multi_) {
            // Until a download has created the multi handle, the thread waits on the condition
            // variable, which wake notifies.
            woken_.wait(hold, [this] { return !tasks_.empty() || quit_; });
            continue;
        }
        hold.unlock();
        // The lock is dropped before polling, so other threads can queue tasks and wake the multi
        // handle meanwhile.
        lib_->multiPoll(multi_, nullptr, 0, active_.empty() ? kIdlePollMs : kPollMs, nullptr);
    }
    // Ending: every transfer stops where it is, its file closed.
    while (!active_.empty()) end(*active_.begin()->second);
}

}  // namespace vd::http
