// Frames through MessageChannel against raw loopback sockets, measured in the
// same run: each benchmark times the channel and the raw baseline in alternating
// batches and reports both rates and their ratio.
//
// Sending: the channel to a peer that drains its socket. Besides the ratio to
// raw whole-frame writes it reports the ratio to raw writes of the channel's
// 40,960-byte pieces, and the 1 ms brake pauses the channel and transport made
// per frame. Receiving: a peer writing frames to the channel, counted in onText.
// Latency: from the peer's write of one small frame to the start of onText.
// The callbacks only count, so what is measured is the channel's own cost of
// delivering a frame.
#include "common/hooks.h"
#include "net/channel/message_channel.h"
#include "net/channel/message_frame.h"
#include "net/channel/session_table.h"
#include "net/transport/connection_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vd::net::MessageChannel;

// Seconds elapsed on the steady clock since start, as a double; every timed phase below starts a
// time_point and ends with this call.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// --- plain sockets ---------------------------------------------------------

struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The address is zero-initialised, so sin_port stays 0 and bind lets the kernel choose a
        // free loopback port.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(fd, 8);
        // getsockname reads back the port the kernel picked, so port is usable as soon as the
        // constructor returns.
        socklen_t size = sizeof at;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
    }
    ~Listener() { ::close(fd); }
    // Blocks until a client connects and returns that connection's descriptor to the caller; the
    // destructor closes only the listening socket.
    int accept() const { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
};

// Blocking connect to the given loopback port; the descriptor goes to the caller.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    return fd;
}

// send may accept only part of the buffer, so the loop advances done until every byte is out;
// MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE, and any
// non-positive result ends the loop.
void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads a socket until it closes, counting bytes; reads in the channel's receive size.
class Drain {
public:
    // Members are initialised in declaration order (fd_, bytes_, thread_), so the reader thread
    // only starts once the descriptor and counter are set.
    explicit Drain(int fd) : fd_(fd), thread_([this] { run(); }) {}
    // shutdown makes the blocked recv return 0 so run exits and join can finish; close comes after
    // join so the thread never reads a closed descriptor.
    ~Drain() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    // Acquire pairs with the release in run. The count only grows, so callers pass a target of the
    // current count plus the bytes they expect.
    std::uint64_t bytes() const { return bytes_.load(std::memory_order_acquire); }
    void waitFor(std::uint64_t total) const {
        while (bytes() < total) std::this_thread::yield();
    }

private:
    void run() {
        // Reads in the same chunk size the channel uses for receiving, so the baseline pays the
        // same number of recv calls.
        std::vector<char> buffer(vd::net::kChannelReceiveSize);
        for (;;) {
            ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n <= 0) return;
            bytes_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
        }
    }
    int fd_;
    std::atomic<std::uint64_t> bytes_{0};
    std::thread thread_;
};

// --- the channel's side ----------------------------------------------------

std::atomic<std::uint64_t> framesSeen{0};
// Holds the steady-clock ticks of the latest onText. Like framesSeen it is shared by all three
// benchmarks and never reset, so each waits on a target relative to the value it read.
std::atomic<std::int64_t> lastCallbackNs{0};

void onClose(int, int) {}
void onFields(int, int) {}
// The time is stored before the release increment, so a reader that acquires the new count also
// sees this callback's timestamp, or a later one.
void onText(int, int) {
    lastCallbackNs.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    framesSeen.fetch_add(1, std::memory_order_release);
}

// A connected channel and the peer's end of it.
struct ChannelPair {
    // Declared before channel so the listener exists and its port is known when the constructor
    // connects.
    Listener listener;
    MessageChannel channel;
    int peer = -1;
    ChannelPair() {
        vd::net::initTcpClientModule();
        vd::net::createChannelGlobals();
        // accept blocks, so it runs on its own thread while this one connects; join makes peer
        // visible here.
        std::thread acceptor([this] { peer = listener.accept(); });
        // connect returning 0 is treated as failure and aborts the whole run.
        if (channel.connect("127.0.0.1", listener.port, onClose, onText, onFields, 1) == 0) std::abort();
        acceptor.join();
    }
    ~ChannelPair() { channel.disconnect(); }
};

struct RawPair {
    Listener listener;
    int client = -1;
    int server = -1;
    RawPair() {
        std::thread acceptor([this] { server = listener.accept(); });
        client = connectTo(listener.port);
        acceptor.join();
    }
};

// Frames per timed batch: payloads up to 1024 bytes send 20000 frames, larger ones 24, so a 1 MiB
// payload batch carries about 25 MB.
std::size_t batchFrames(std::size_t payload) { return payload <= 1024 ? 20000 : 24; }

void report(benchmark::State& state, std::size_t frameBytes, std::size_t frames, double channelSeconds,
            double rawSeconds) {
    // Byte rates count whole frames, header included; ratio_vs_raw is raw time over channel time,
    // e.g. raw 0.5 s and channel 1.0 s give 0.5, so below 1 means the channel is slower.
    const double mb = static_cast<double>(frameBytes) * static_cast<double>(frames) / 1e6;
    state.counters["frames_per_s"] = static_cast<double>(frames) / channelSeconds;
    state.counters["MB_per_s"] = mb / channelSeconds;
    state.counters["raw_MB_per_s"] = mb / rawSeconds;
    state.counters["ratio_vs_raw"] = rawSeconds / channelSeconds;
}

// The real clock, with the module's 1 ms brake pauses counted, so the report
// shows how much of the sending time the brakes take.
class PauseCountingClock final : public vd::hooks::Clock {
public:
    // real_ keeps the clock in force before this one is installed; every call is forwarded to it,
    // and only sleepMs also counts.
    PauseCountingClock() : real_(vd::hooks::clock()) { vd::hooks::setClock(this); }
    ~PauseCountingClock() override { vd::hooks::setClock(nullptr); }
    vd::DateTime localNow() override { return real_.localNow(); }
    std::uint32_t tickMs() override { return real_.tickMs(); }
    // Each call counts one pause, whatever ms is.
    void sleepMs(std::uint32_t ms) override {
        pauses_.fetch_add(1, std::memory_order_relaxed);
        real_.sleepMs(ms);
    }
    std::uint64_t pauses() const { return pauses_.load(); }

private:
    vd::hooks::Clock& real_;
    std::atomic<std::uint64_t> pauses_{0};
};

// Built last among its locals, the counting clock misses pauses made while connecting, and is
// destroyed first, before the channel disconnects.
void BM_ChannelSend(benchmark::State& state) {
    const auto payloadSize = static_cast<std::size_t>(state.range(0));
    const std::string payload(payloadSize, 'p');
    // The expected byte counts assume each sendText puts exactly this header plus payload on the
    // wire.
    const std::string frame =
        vd::net::frameHeader(vd::net::FrameKind::Text, static_cast<std::uint32_t>(payloadSize)) + payload;
    const std::size_t n = batchFrames(payloadSize);

    ChannelPair channel;
    Drain channelPeer(channel.peer);
    RawPair raw;
    Drain rawPeer(raw.server);
    PauseCountingClock clock;
    double channelSeconds = 0;
    double rawSeconds = 0;
    double rawPieceSeconds = 0;
    std::size_t frames = 0;
    // Each iteration runs three phases back to back; only the channel phase is handed to
    // SetIterationTime, and the two raw phases are summed separately.
    for (auto _ : state) {
        auto start = Clock::now();
        const std::uint64_t channelTarget = channelPeer.bytes() + n * frame.size();
        int queued = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (channel.channel.sendText(payload, queued) != 1) state.SkipWithError("send refused");
        // The phase ends when the peer has read every byte, not when sendText returns, so data
        // still queued inside the channel is timed too.
        channelPeer.waitFor(channelTarget);
        double took = secondsSince(start);
        state.SetIterationTime(took);
        channelSeconds += took;

        start = Clock::now();
        const std::uint64_t rawTarget = rawPeer.bytes() + n * frame.size();
        // Baseline: the same frames, one whole-frame writeAll each.
        for (std::size_t i = 0; i < n; ++i) writeAll(raw.client, frame);
        rawPeer.waitFor(rawTarget);
        rawSeconds += secondsSince(start);

        // The same bytes written in the channel's piece size: what the piece size alone costs.
        start = Clock::now();
        // Same bytes again, cut into piece-size substrings; a 1 MiB payload frame takes about 26
        // writes, the last one shorter, while a 64-byte frame fits in one.
        const std::uint64_t pieceTarget = rawPeer.bytes() + n * frame.size();
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t at = 0; at < frame.size(); at += vd::net::kFramePieceSize)
                writeAll(raw.client, frame.substr(at, vd::net::kFramePieceSize));
        rawPeer.waitFor(pieceTarget);
        rawPieceSeconds += secondsSince(start);
        frames += n;
    }
    ::close(raw.client);
    report(state, frame.size(), frames, channelSeconds, rawSeconds);
    state.counters["ratio_vs_raw_in_pieces"] = rawPieceSeconds / channelSeconds;
    // Pauses are counted over every iteration and divided by every frame sent.
    state.counters["pauses_per_frame"] = static_cast<double>(clock.pauses()) / static_cast<double>(frames);
    // A fixed reference value reported beside the measured ratios: 0.5 for small payloads, 0.8 for
    // large.
    state.counters["goal_ratio"] = payloadSize <= 1024 ? 0.5 : 0.8;
}

void BM_ChannelReceive(benchmark::State& state) {
    const auto payloadSize = static_cast<std::size_t>(state.range(0));
    const std::string frame = vd::net::frameHeader(vd::net::FrameKind::Text, static_cast<std::uint32_t>(payloadSize)) +
                              std::string(payloadSize, 'r');
    const std::size_t n = batchFrames(payloadSize);
    // Small frames go out many to a write, as a server's replies would.
    std::string batch;
    // The batch holds 65536 / frame size frames, but at least one: a 1 MiB payload frame exceeds
    // 65536, so it goes one frame per write.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, 65536 / frame.size()); ++i) batch += frame;
    const std::size_t perWrite = batch.size() / frame.size();

    ChannelPair channel;
    RawPair raw;
    // Only the raw side needs a reader thread; the channel reads channel.peer's data itself and
    // reports frames through onText.
    Drain rawReader(raw.client);
    double channelSeconds = 0;
    double rawSeconds = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::uint64_t target = framesSeen.load() + n;
        // Whole batches go out until at least n frames are sent, so the last batch can overshoot
        // n.
        for (std::size_t sent = 0; sent < n; sent += perWrite) writeAll(channel.peer, batch);
        // The overshoot: with n = 20000 and perWrite = 900, 23 writes send 20700 frames, and (900
        // - 200) % 900 gives 700; the outer modulo makes it 0 when perWrite divides n, as with
        // perWrite = 1.
        const std::uint64_t extra = (perWrite - n % perWrite) % perWrite;
        while (framesSeen.load(std::memory_order_acquire) < target + extra) std::this_thread::yield();
        double took = secondsSince(start);
        state.SetIterationTime(took);
        channelSeconds += took;

        start = Clock::now();
        // The raw side gets the same batches, so it waits for the same n + extra frames' worth of
        // bytes.
        const std::uint64_t rawTarget = rawReader.bytes() + (n + extra) * frame.size();
        for (std::size_t sent = 0; sent < n; sent += perWrite) writeAll(raw.server, batch);
        rawReader.waitFor(rawTarget);
        rawSeconds += secondsSince(start);
        // Counts the frames actually sent, overshoot included, so the byte rates use the real
        // totals.
        frames += n + extra;
    }
    ::close(raw.server);
    report(state, frame.size(), frames, channelSeconds, rawSeconds);
}

// Measures one frame at a time: it reads the count, stamps the time, sends, and spins until the
// count changes. The latency runs from before the write to the receiver's stamp, in microseconds,
// and the results are sorted for percentile.
std::vector<double> latenciesUs(int samples, const std::function<void()>& send,
                                const std::function<std::uint64_t()>& seen,
                                const std::function<std::int64_t()>& arrivedNs) {
    std::vector<double> us;
    for (int i = 0; i < samples; ++i) {
        const std::uint64_t before = seen();
        const std::int64_t sentNs = Clock::now().time_since_epoch().count();
        send();
        while (seen() == before) std::this_thread::yield();
        us.push_back(static_cast<double>(arrivedNs() - sentNs) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return us;
}

// The index is floor(p × size), clamped to the last element: with 2000 samples, p = 0.5 picks
// index 1000 and p = 0.99 picks 1980.
double percentile(const std::vector<double>& sorted, double p) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

void BM_CallbackLatency(benchmark::State& state) {
    // A small frame: 54 payload bytes behind the header.
    const std::string frame = vd::net::frameHeader(vd::net::FrameKind::Text, 54) + std::string(54, 'l');
    ChannelPair channel;
    RawPair raw;
    // Raw baseline: a thread blocked in recv, stamping the time a whole frame is in.
    std::atomic<std::uint64_t> rawFrames{0};
    std::atomic<std::int64_t> rawArrivedNs{0};
    // Frames have a fixed size, so whole frames are counted from the byte total; have carries a
    // partial frame into the next recv, and one recv that completes several frames stamps each at
    // the same moment.
    std::thread rawReader([&] {
        char buffer[256];
        std::size_t have = 0;
        for (;;) {
            ssize_t r = ::recv(raw.client, buffer, sizeof buffer, 0);
            if (r <= 0) return;
            have += static_cast<std::size_t>(r);
            for (; have >= frame.size(); have -= frame.size()) {
                rawArrivedNs.store(Clock::now().time_since_epoch().count());
                rawFrames.fetch_add(1, std::memory_order_release);
            }
        }
    });
    std::vector<double> channelUs;
    std::vector<double> rawUs;
    // Registered with Iterations(1), so this body runs once and takes 2000 samples on each side.
    for (auto _ : state) {
        channelUs = latenciesUs(
            2000, [&] { writeAll(channel.peer, frame); }, [] { return framesSeen.load(std::memory_order_acquire); },
            [] { return lastCallbackNs.load(); });
        rawUs = latenciesUs(
            2000, [&] { writeAll(raw.server, frame); }, [&] { return rawFrames.load(std::memory_order_acquire); },
            [&] { return rawArrivedNs.load(); });
    }
    ::shutdown(raw.client, SHUT_RDWR);
    rawReader.join();
    state.counters["median_us"] = percentile(channelUs, 0.5);
    state.counters["p99_us"] = percentile(channelUs, 0.99);
    state.counters["raw_median_us"] = percentile(rawUs, 0.5);
    state.counters["raw_p99_us"] = percentile(rawUs, 0.99);
}

}  // namespace

BENCHMARK(BM_ChannelSend)->Arg(64)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChannelReceive)->Arg(64)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CallbackLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
