// The album window: loading one album of the chart into it (its avatar, its
// cover as the window's ground, its introduction and title, up to three other
// albums of the same owner, and the "某专辑" request for its songs), its
// related-album boxes, collecting the album shown, and hiding the window.
#pragma once

#include "common/guarded.h"
#include "common/records.h"
#include "platform/ui/worker_lock.h"

#include <atomic>
#include <optional>
#include <vector>

namespace vd {
class PlayerCore;
namespace ui {
class PictureBox;
}
}  // namespace vd

namespace vd::online {

class PictureCache;
class ServerSession;

class AlbumWindowLoader {
public:
    AlbumWindowLoader(PlayerCore& player, ServerSession& session, PictureCache& cache);

    // The window's events. UI thread, before the main window loads.
    void bind();

    // Starts loadAlbumWindow on a one-shot thread when the index names an album
    // of the chart; any other index opens nothing. Any thread.
    void openAlbum(int index);
    // Thread body; loads never overlap.
    void loadAlbumWindow(int index);
    void showRelatedAlbums(int index);
    void openRelatedAlbum(int box);
    void collectAlbum();
    void initAlbumWindow();
    void hideAlbumWindows();

    // The album the window shows, 0 before the first load.
    int shownAlbumIndex() const { return shownAlbumIndex_.load(); }
    std::vector<int> relatedAlbumIndexes() const { return relatedAlbumIndexes_.get(); }

private:
    std::optional<AlbumRecord> album(int index) const;

    PlayerCore& player_;
    ServerSession& session_;
    PictureCache& cache_;
    // Held by a load while it fetches and fills the window, not while it flips; the UI thread never takes it.
    ui::WorkerLock albumLoadLock_{"albumLoadLock"};
    // Written under albumLoadLock_, read by a collect at any time.
    std::atomic<int> shownAlbumIndex_{0};
    Guarded<std::vector<int>> relatedAlbumIndexes_;
    // The related-album boxes, made when the window is created; read-only afterwards.
    std::vector<ui::PictureBox*> relatedBoxes_;
};

}  // namespace vd::online
