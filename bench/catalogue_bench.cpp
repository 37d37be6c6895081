// The cost of one catalogue row: pages of 14 songs as the server pushes them,
// each list emptied before its next page as a page turn does, handled by the
// online module of a headless player (song line, song cache, list row). The
// baseline in the same run is reading the same lines alone (the song line
// parser). `late_vs_early` compares the last tenth of the pages with the first:
// a cache look-up that grew with the cache would show here. `heap_bytes_per_row`
// is what the cache keeps for each song.
#include "bench/bench_application.h"
#include "common/gbk.h"
#include "common/hooks.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/catalogue/song_cache.h"
#include "online/catalogue/song_line.h"
#include "online/online_module.h"
#include "online/session/server_link.h"
#include "online/session/server_session.h"
#include "player/shell/player.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/memory_store.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRowsPerPage = 14;
constexpr int kPages = 4000;

// Takes every frame and sends nothing back.
class QuietLink final : public vd::online::ServerLink {
public:
    bool connect(const std::string&, int, const vd::online::ReplyDispatch&) override { return true; }
    int sendText(std::string_view) override { return 1; }
    int sendFields(const std::vector<std::string>&) override { return 1; }
    void setSessionValue(int) override {}
    int queuedBytes() override { return 0; }
    void disconnect() override {}
};

std::vector<std::string> pageLines(int page) {
    std::vector<std::string> lines;
    int list = page % 5 + 1;
    for (int i = 0; i < kRowsPerPage; ++i) {
        std::string id = std::to_string(page * kRowsPerPage + i + 1);
        std::string line = id + "|" + std::to_string(list) + "|第" + id +
                           "首 舞曲串烧|03:30|a|b|c|http://127.0.0.1/s/" + id + ".mp3|http://127.0.0.1/s/" + id +
                           "a.mp3|8";
        lines.push_back(*vd::gbk::fromUtf8(line));
    }
    return lines;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void CataloguePageRows(benchmark::State& state) {
    vd::bench::application("catalogue_bench");
    vd::hooks::FakeClock clock;
    vd::hooks::ScopedClock useClock(clock);
    vd::ui::HeadlessLoop loop{clock};
    vd::ui::ScriptedDesktop desktop;
    vd::secret::MemoryStore keyring;
    vd::secret::setStore(&keyring);
    vd::test::TempDir dir;
    std::filesystem::path center = std::filesystem::path(dir.path()) / "software" / "center";
    std::filesystem::create_directories(center);
    std::vector<std::vector<std::string>> pages;
    for (int p = 0; p < kPages; ++p) pages.push_back(pageLines(p));

    double early = 0, late = 0, whole = 0, parse = 0, heapPerRow = 0;
    for (auto _ : state) {
        QuietLink link;
        vd::online::OnlineModule online{link};
        vd::PlayerWindows windows;
        vd::Player player(windows, vd::PlayerSetup{.folder = center.string(), .modules = {&online}});
        player.bind();
        player.catalogue().setUp(windows.mainWindow);
        const vd::online::ReplyDispatch& dispatch = online.session().dispatch();

        std::size_t heapBefore = mallinfo2().uordblks;
        std::size_t cachedBefore = online.songCache().size();
        auto start = Clock::now();
        Clock::duration firstTenth{}, lastTenth{};
        for (int p = 0; p < kPages; ++p) {
            auto pageStart = Clock::now();
            online.pages().requestCataloguePage(p % 5 + 1, 2);  // the list is emptied for the page
            dispatch.dispatchFields(vd::online::FieldsReply::fromGbk(pages[static_cast<std::size_t>(p)]));
            auto took = Clock::now() - pageStart;
            if (p < kPages / 10) firstTenth += took;
            if (p >= kPages - kPages / 10) lastTenth += took;
        }
        whole = seconds(Clock::now() - start);
        std::size_t rows = online.songCache().size() - cachedBefore;
        heapPerRow = static_cast<double>(mallinfo2().uordblks - heapBefore) / static_cast<double>(rows);
        early = seconds(firstTenth);
        late = seconds(lastTenth);

        auto parseStart = Clock::now();
        std::size_t parsed = 0;
        for (const auto& page : pages)
            for (const std::string& line : vd::online::FieldsReply::fromGbk(page).elements)
                parsed += vd::online::catalogueSong(line).has_value();
        benchmark::DoNotOptimize(parsed);
        parse = seconds(Clock::now() - parseStart);
        loop.pump();
    }
    vd::secret::setStore(nullptr);
    const double rows = static_cast<double>(kPages) * kRowsPerPage;
    state.counters["rows"] = rows;
    state.counters["module_ns_per_row"] = whole / rows * 1e9;
    state.counters["parse_ns_per_row"] = parse / rows * 1e9;
    state.counters["ratio_vs_parse"] = parse / whole;
    state.counters["late_vs_early"] = late / early;
    state.counters["goal_late_vs_early"] = 1.5;  // below: the cost of a row does not grow with the cache
    state.counters["heap_bytes_per_row"] = heapPerRow;
}
BENCHMARK(CataloguePageRows)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
