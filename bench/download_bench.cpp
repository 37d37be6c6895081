// The download engine against the curl command line, and the download
// manager's own cost, measured in the same run against a server on 127.0.0.1
// that runs in a process of its own (this program started with "--serve"):
// - one 256 MB file fetched into the same folder by the engine and by `curl`,
//   in alternating runs, each into a fresh file, each timed over its transfer
//   (curl by its own -w %{time_total}); goal: the median ratio reaches at least
//   0.95 of curl's throughput;
// - the wake-ups of a started engine with nothing to do (goal: none);
// - 20 tasks running through the manager with the information centre shown:
//   the CPU time of its progress refresh against the CPU time of the transfers
//   (the rest of this process); goal: well below 1;
// - a start with 1,000 tasks in "Data/edown.ini": the time the information
//   centre's creation takes to bring them back, against reading and parsing
//   the same file once; goal: a small constant, well under a second in all.
#include "common/gbk.h"
#include "common/ini.h"
#include "downloads/download_manager.h"
#include "downloads/downloads_module.h"
#include "platform/http/curl_download_engine.h"
#include "player/shell/player.h"
#include "tests/support/download_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBigFile = 256u << 20;
constexpr std::size_t kTaskFile = 8u << 20;
constexpr std::size_t kTaskRate = 2u << 20;
constexpr int kTasks = 20;

std::string self;

// The server process: its port on stdout, then it serves until stdin closes.
int serve() {
    vd::test::DownloadServer server;
    std::string big(kBigFile, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 2654435761u >> 24);
    server.serve("/big", {.body = big});
    server.serve("/task", {.body = big.substr(0, kTaskFile), .bytesPerSecond = kTaskRate});
    std::cout << server.port() << std::endl;
    char ignored;
    while (std::cin.get(ignored)) {}
    return 0;
}

class ServerProcess {
public:
    ServerProcess() {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        char* argv[] = {self.data(), const_cast<char*>("--serve"), nullptr};
        ::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        std::string port;
        char c;
        while (::read(fromChild[0], &c, 1) == 1 && c != '\n') port += c;
        ::close(fromChild[0]);
        port_ = std::atoi(port.c_str());
    }
    ~ServerProcess() {
        ::close(input_);
        ::waitpid(pid_, nullptr, 0);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int port_ = 0;
};

ServerProcess& server() {
    static ServerProcess process;
    return process;
}

// curl's own transfer time (-w %{time_total}), from its start of the transfer to
// its end, without the process's start and exit.
double curlCommandLine(const std::string& url, const std::string& file) {
    int out[2];
    if (::pipe(out) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("curl"),      const_cast<char*>("-s"),
                    const_cast<char*>("-w"),        const_cast<char*>("%{time_total}"),
                    const_cast<char*>("-o"),        const_cast<char*>(file.c_str()),
                    const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, "curl", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (spawned != 0) return 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(text.c_str()) : 0;
}

double engineFetch(vd::http::DownloadEngine& engine, const std::string& url, const std::string& file) {
    std::promise<bool> done;
    vd::http::DownloadParams params;
    params.url = url;
    params.target = file;
    params.eventCallback = [&](int code, std::int64_t, std::int64_t, std::int64_t, int) {
        if (code == vd::http::download_event::kFinished) done.set_value(true);
        if (code == vd::http::download_event::kFailed) done.set_value(false);
        return 0;
    };
    vd::http::Downloader d = engine.newDownloader();
    auto start = Clock::now();
    engine.startDownload(d, params);
    bool ok = done.get_future().get();
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    engine.destroyDownloader(d);
    return ok ? took : 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both write a fresh file every round (removed afterwards), both are timed over
// their transfer only, in alternating order; the figures are medians.
void EngineAgainstCurlCommandLine(benchmark::State& state) {
    vd::test::TempDir dir;
    vd::http::CurlDownloadEngine engine;
    engine.startEngine(20480, 0, 0);
    std::string url = server().url("/big");
    std::vector<double> engineRuns, curlRuns, ratios;
    bool curlFirst = true;
    int round = 0;
    for (auto _ : state) {
        std::string curlFile = dir.file("curl" + std::to_string(round) + ".bin");
        std::string engineFile = dir.file("engine" + std::to_string(round) + ".bin");
        ++round;
        double c = 0, e = 0;
        if (curlFirst) c = curlCommandLine(url, curlFile);
        e = engineFetch(engine, url, engineFile);
        if (!curlFirst) c = curlCommandLine(url, curlFile);
        curlFirst = !curlFirst;
        std::remove(curlFile.c_str());
        std::remove(engineFile.c_str());
        if (c == 0 || e == 0) {
            state.SkipWithError("a fetch failed (is curl installed?)");
            return;
        }
        curlRuns.push_back(c);
        engineRuns.push_back(e);
        ratios.push_back(c / e);
        state.SetIterationTime(e);
    }
    double mb = static_cast<double>(kBigFile) / (1 << 20);
    state.counters["engine_MBps"] = mb / median(engineRuns);
    state.counters["curl_MBps"] = mb / median(curlRuns);
    state.counters["ratio_vs_curl"] = median(ratios);
}

// Wake-ups of this process's threads over two seconds in which nothing happens
// but a started download engine with no transfer: the engine should sleep.
long voluntarySwitches() {
    long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
    }
    return total;
}

void EngineIdleWakeups(benchmark::State& state) {
    vd::test::TempDir dir;
    vd::http::CurlDownloadEngine engine;
    engine.startEngine(20480, 0, 0);
    engineFetch(engine, server().url("/task"), dir.file("warm.bin"));  // one transfer first, then idle
    for (auto _ : state) {
        long before = voluntarySwitches();
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        // The sleeping thread itself counts once.
        state.counters["wakeups_per_s"] = static_cast<double>(voluntarySwitches() - before - 1) / wall;
        state.SetIterationTime(wall);
    }
}

double processCpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What both manager cases run in: the headless loop on a fake clock, a scripted
// desktop, a folder of their own and one engine.
struct Headless {
    vd::hooks::FakeClock clock;
    vd::ui::HeadlessLoop loop{clock};
    vd::ui::ScriptedDesktop desktop;
    vd::test::TempDir dir;
    vd::http::CurlDownloadEngine engine;
};

// The player with its downloads module keeping its list in `data`, bound.
struct PlayerWithDownloads {
    PlayerWithDownloads(Headless& h, const std::string& data)
        : module(h.engine, data), player(windows, vd::PlayerSetup{.folder = h.dir.path(), .modules = {&module}}) {
        player.bind();
    }
    vd::downloads::DownloadsModule module;
    vd::PlayerWindows windows;
    vd::Player player;
};

void ManagerWith20TasksRunning(benchmark::State& state) {
    Headless h;
    vd::ui::HeadlessLoop& loop = h.loop;
    const vd::test::TempDir& dir = h.dir;
    for (auto _ : state) {
        PlayerWithDownloads p(h, dir.file("Data"));
        p.windows.infoCenterWindow.load();
        p.windows.infoCenterWindow.show();
        vd::downloads::DownloadManager& manager = p.module.manager();

        double cpuAtStart = processCpuSeconds();
        double refresh = 0;
        int ticks = 0;
        auto start = Clock::now();
        for (int i = 0; i < kTasks; ++i)
            manager.createDownloadTask(server().url("/task"), dir.path() + "/", "task" + std::to_string(i) + ".bin");
        auto finished = [&] {
            for (const auto& task : manager.downloadTasks())
                if (task.下载状态 != vd::downloads::kFinished) return false;
            return true;
        };
        // 8 MB at 2 MB/s takes four seconds; a task that fails stays unfinished.
        const auto deadline = start + std::chrono::seconds(60);
        while (!finished()) {
            if (Clock::now() > deadline) {
                state.SkipWithError("the tasks did not finish within a minute");
                return;
            }
            loop.pumpUntil(finished, std::chrono::milliseconds(1000));
            double before = threadCpuSeconds();
            loop.advance(1000);  // one tick of the progress timer
            refresh += threadCpuSeconds() - before;
            ++ticks;
        }
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        double transfers = processCpuSeconds() - cpuAtStart - refresh;
        state.SetIterationTime(wall);
        state.counters["ticks"] = ticks;
        state.counters["refresh_cpu_ms"] = refresh * 1000;
        state.counters["transfers_cpu_ms"] = transfers * 1000;
        state.counters["refresh_vs_transfers"] = refresh / transfers;
    }
}

void StartWith1000SavedTasks(benchmark::State& state) {
    Headless h;
    const vd::test::TempDir& dir = h.dir;
    const std::string data = dir.file("Data"), list = data + "/edown.ini";
    std::filesystem::create_directories(data);
    std::string text;
    for (int i = 1; i <= 1000; ++i) {
        std::string n = std::to_string(i);
        text += "[" + n + "]\r\n下载地址=http://127.0.0.1/dj/" + n + ".mp3\r\n对象信息=" + n +
                "\r\n下载状态=1\r\n保存路径=/home/dj/歌曲/\r\n文件名称=舞曲" + n +
                ".mp3\r\n文件大小=5000000\r\n已下大小=2500000\r\n下载进度=50.00%\r\n已用时间=" + n + "\r\n";
    }
    text += "[列表总数]\r\n任务总数=1000\r\n";
    std::ofstream(list, std::ios::binary) << *vd::gbk::fromUtf8(text);
    double loadSeconds = 0, parseSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        long long count = vd::ini::Contents::read(list).integer("列表总数", "任务总数");
        parseSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(count);

        PlayerWithDownloads p(h, data);
        start = Clock::now();
        p.windows.infoCenterWindow.load();
        double took = std::chrono::duration<double>(Clock::now() - start).count();
        loadSeconds += took;
        state.SetIterationTime(took);
        if (p.module.manager().downloadTasks().size() != 1000) {
            state.SkipWithError("the list did not come back whole");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadSeconds / n * 1000;
    state.counters["one_parse_ms"] = parseSeconds / n * 1000;
    state.counters["ratio_vs_one_parse"] = loadSeconds / parseSeconds;
}

}  // namespace

BENCHMARK(EngineAgainstCurlCommandLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(EngineIdleWakeups)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(ManagerWith20TasksRunning)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(StartWith1000SavedTasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    self = argv[0];
    if (argc > 1 && std::string(argv[1]) == "--serve") return serve();
    ::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
