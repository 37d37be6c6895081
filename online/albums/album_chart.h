// The album chart: the "全专属" reply becomes the sorted `albumChart`, whose
// covers fill the main window's six cover boxes (one per owner), the chart
// icon list and the random chart of albums 7 and below. A click on any of them
// opens that album.
#pragma once

#include "common/guarded.h"
#include "online/albums/cover_fetches.h"
#include "online/session/reply.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class AlbumWindowLoader;
class PictureCache;
class ServerSession;

class AlbumChart {
public:
    using ReplyFields = std::shared_ptr<const std::vector<std::string>>;

    AlbumChart(PlayerCore& player, ServerSession& session, PictureCache& cache, AlbumWindowLoader& loader);

    // The chart windows' events. UI thread, before the main window loads.
    void bind();
    // The six cover boxes, once the start-up has made them.
    void bindCoverBoxes();
    void addReplyHandlers();

    // "全专属": builds the chart from the reply off the connection's worker.
    void onChartReply(const FieldsReply& reply);
    // The reply's album lines join the chart, which is published sorted, then
    // the top covers and the lists of this chart are fetched.
    void buildAlbumChart(const ReplyFields& fields, std::uint64_t chart);
    // Stops between two covers once a newer chart came.
    void fillAlbumLists(std::uint64_t chart);
    // Cover box i gets album i's cover, unless an album of the same owner took
    // a box already.
    void loadTopCover(int i);
    void showCoverBoxes(int n);

    void openCoverBoxAlbum(int box);
    void openChartListAlbum(int item);
    void openRandomChartAlbum(int item);
    void initRandomAlbumChartWindow();
    void showRandomAlbumChart();

    int chartTopCount() const { return chartTopCount_.load(); }
    const CoverFetches& fetches() const { return fetches_; }

private:
    PlayerCore& player_;
    ServerSession& session_;
    PictureCache& cache_;
    AlbumWindowLoader& loader_;
    Guarded<std::vector<std::string>> coverOwnersRequested_;
    CoverFetches fetches_;
    std::atomic<int> chartTopCount_{0};
};

}  // namespace vd::online
