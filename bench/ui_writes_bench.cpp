// Control writes from four threads while the UI thread is busy elsewhere,
// against the same writes to a plain mutex-guarded string.
#include "platform/ui/controls.h"
#include "platform/ui/headless_loop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
    vd::hooks::FakeClock clock;
    vd::ui::HeadlessLoop loop{clock};  // never pumped: the UI thread is busy
    vd::ui::Window window{vd::ui::WindowSpec{"bench", {0, 0, 100, 100}}};
    vd::ui::Label label{window, "标签", {0, 0, 10, 10}};
    std::mutex plainLock;
    std::string plain;
};

Shared* shared = nullptr;
std::atomic<long long> longestNs{0};

void recordLongest(Clock::duration d) {
    long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    long long seen = longestNs.load();
    while (ns > seen && !longestNs.compare_exchange_weak(seen, ns)) {}
}

template <typename Write>
void run(benchmark::State& state, Write write) {
    if (state.thread_index() == 0) {
        shared = new Shared;
        longestNs = 0;
    }
    std::string text = "正在播放：" + std::to_string(state.thread_index());
    for (auto _ : state) {
        auto start = Clock::now();
        write(text);
        recordLongest(Clock::now() - start);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        state.counters["longest_write_us"] = static_cast<double>(longestNs.load()) / 1000.0;
        delete shared;  // every thread has left the timed loop by now
        shared = nullptr;
    }
}

void ControlWrites(benchmark::State& state) {
    run(state, [](const std::string& text) { shared->label.setText(text); });
}

void PlainMutexWrites(benchmark::State& state) {
    run(state, [](const std::string& text) {
        std::lock_guard guard(shared->plainLock);
        shared->plain = text;
    });
}

BENCHMARK(PlainMutexWrites)->Threads(4)->UseRealTime();
BENCHMARK(ControlWrites)->Threads(4)->UseRealTime();

}  // namespace
