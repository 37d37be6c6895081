// Control writes from workers while the UI thread refreshes a 20,000-row list
// shown through the real Qt view (offscreen unless QT_QPA_PLATFORM names another
// platform), beside the same writes to a plain mutex-guarded table in the same
// threads at the same moments. Four times a second a third worker takes one row
// out and adds one at the end, as the download manager does when a download is
// removed and another added: each such change of shape sends the view through
// all 20,000 rows again, while the writers go on (the plain table gets the same
// change at the same moment). Each write is timed on its own: p50, p99 and the
// longest. Goal for the control: p99 under 10 µs, the longest under 1 ms.
// Beside them, the longest change of shape and the longest read of the control.
#include "bench/bench_application.h"
#include "platform/ui/controls.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/view_factory.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 20000;
constexpr int kColumns = 4;
constexpr int kWriters = 2;
constexpr auto kWriteFor = std::chrono::seconds(5);
constexpr auto kPause = std::chrono::microseconds(100);  // between two writes of one worker
constexpr auto kReshapeEvery = std::chrono::milliseconds(250);

QApplication& application() { return vd::bench::application("ui_writes_bench"); }

void runUiFor(std::chrono::milliseconds wait) {
    QTimer::singleShot(static_cast<int>(wait.count()), &application(), [] { QApplication::exit(0); });
    QApplication::exec();
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;  // microseconds
    explicit Percentiles(std::vector<long long> ns) {
        if (ns.empty()) return;
        std::sort(ns.begin(), ns.end());
        auto at = [&](double q) {
            return static_cast<double>(ns[static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1))]) / 1000.0;
        };
        p50 = at(0.5);
        p99 = at(0.99);
        max = static_cast<double>(ns.back()) / 1000.0;
    }
};

std::string songText(int row) { return "第" + std::to_string(row) + "首 舞曲串烧"; }

void ListWritesWhileTheViewRefreshes20000Rows(benchmark::State& state) {
    vd::ui::QtLoop loop{application()};
    vd::ui::Window window{vd::ui::WindowSpec{"下载", {0, 0, 640, 480}}};
    vd::ui::ListView list{window, "超级列表框下载", {0, 0, 640, 480}};
    const char* headers[kColumns] = {"歌曲", "大小", "进度", "状态"};
    for (const char* header : headers) list.addColumn(vd::ui::ListColumn{header, 150});
    std::vector<std::vector<std::string>> plain;
    for (int row = 1; row <= kRows; ++row) {
        std::vector<std::string> texts = {songText(row), "8.2 MB", "0%", "等待"};
        list.addRow(texts);
        plain.push_back(texts);
    }
    std::mutex plainLock;
    vd::ui::attachView(window);
    window.show();
    runUiFor(std::chrono::milliseconds(500));  // the first refresh fills the table

    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::vector<long long>> control(kWriters), mutex(kWriters);
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                std::minstd_rand random(static_cast<unsigned>(w + 1));
                auto nanoseconds = [](Clock::duration d) {
                    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
                };
                for (int n = 0; !stop.load(); ++n) {
                    int row = static_cast<int>(random() % kRows);
                    std::string progress = std::to_string(n % 100) + "%";
                    auto writeControl = [&] {
                        auto t0 = Clock::now();
                        list.setCellText(row + 1, 3, progress);
                        control[static_cast<std::size_t>(w)].push_back(nanoseconds(Clock::now() - t0));
                    };
                    auto writePlain = [&] {
                        auto t0 = Clock::now();
                        {
                            std::lock_guard guard(plainLock);
                            plain[static_cast<std::size_t>(row)][2] = progress;
                        }
                        mutex[static_cast<std::size_t>(w)].push_back(nanoseconds(Clock::now() - t0));
                    };
                    // Taking turns at being first after the pause, which wakes to cold caches.
                    if (n % 2 == 0) {
                        writeControl();
                        writePlain();
                    } else {
                        writePlain();
                        writeControl();
                    }
                    std::this_thread::sleep_for(kPause);
                }
            });
        }
        int reshapes = 0;
        double managerMax = 0;
        // A reader of the control beside them: whether a long write waited for the lock.
        std::vector<long long> reads;
        std::thread reader([&] {
            while (!stop.load()) {
                auto t0 = Clock::now();
                (void)list.rowCount();
                reads.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
                std::this_thread::sleep_for(kPause);
            }
        });
        std::thread manager([&] {
            std::minstd_rand random(7);
            for (auto next = Clock::now() + kReshapeEvery; !stop.load(); next += kReshapeEvery) {
                std::this_thread::sleep_until(next);
                const int row = static_cast<int>(random() % kRows);
                std::vector<std::string> texts = {songText(kRows + reshapes + 1), "8.2 MB", "0%", "等待"};
                auto m0 = Clock::now();
                list.removeRow(row + 1);
                list.addRow(texts);
                managerMax = std::max(managerMax, std::chrono::duration<double, std::micro>(Clock::now() - m0).count());
                {
                    std::lock_guard guard(plainLock);
                    plain.erase(plain.begin() + row);
                    plain.push_back(std::move(texts));
                }
                ++reshapes;
            }
        });
        runUiFor(std::chrono::duration_cast<std::chrono::milliseconds>(kWriteFor));
        stop = true;
        for (auto& t : writers) t.join();
        manager.join();
        reader.join();
        state.counters["reshape_max_us"] = managerMax;  // one row out and one in
        state.counters["read_max_us"] = Percentiles(reads).max;
        state.counters["shape_changes"] = reshapes;

        auto merged = [](const std::vector<std::vector<long long>>& parts) {
            std::vector<long long> all;
            for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
            return all;
        };
        std::vector<long long> controlAll = merged(control);
        state.counters["writes"] = static_cast<double>(controlAll.size());
        Percentiles c(std::move(controlAll)), m(merged(mutex));
        state.counters["control_p50_us"] = c.p50;
        state.counters["control_p99_us"] = c.p99;  // goal < 10
        state.counters["control_max_us"] = c.max;  // goal < 1000
        state.counters["mutex_p50_us"] = m.p50;
        state.counters["mutex_p99_us"] = m.p99;
        state.counters["mutex_max_us"] = m.max;
    }
    vd::ui::detachView(window);
}

BENCHMARK(ListWritesWhileTheViewRefreshes20000Rows)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace
