#include "online/online_module.h"

#include "common/hooks.h"
#include "common/settings.h"

#include "common/text.h"
#include "online/account/account.h"
#include "online/albums/album_chart.h"
#include "online/albums/album_creation.h"
#include "online/albums/album_songs.h"
#include "online/albums/album_window_loader.h"
#include "online/albums/own_albums.h"
#include "online/albums/own_songs.h"
#include "online/albums/picture_cache.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/catalogue/purchases.h"
#include "online/catalogue/row_actions.h"
#include "online/catalogue/search.h"
#include "online/catalogue/song_cache.h"
#include "online/catalogue/usage_counters.h"
#include "online/reports/reports.h"
#include "online/session/server_session.h"
#include "online/upload/music_upload.h"
#include "online/upload/upload_queue.h"
#include "platform/ui/desktop.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"
#include "player/windows/catalogue_widgets.h"

namespace vd::online {

OnlineModule::OnlineModule(ServerLink& link) : session_(std::make_unique<ServerSession>(link)) {}

OnlineModule::~OnlineModule() = default;

void OnlineModule::bind(PlayerCore& player, ModuleCalls& calls) {
    player_ = &player;
    session_->dispatch() = ReplyDispatch{};
    account_ = std::make_unique<Account>(player, *session_);
    reports_ = std::make_unique<Reports>(player, *session_);
    songCache_ = std::make_unique<SongCache>();
    pages_ = std::make_unique<CataloguePages>(player, *session_, *songCache_);
    counters_ = std::make_unique<UsageCounters>();
    purchases_ = std::make_unique<Purchases>(player, *session_, *songCache_);
    rows_ = std::make_unique<RowActions>(player, *session_, *pages_, *purchases_, *counters_);
    search_ = std::make_unique<Search>(player, *session_, *songCache_, *pages_, *purchases_, *rows_);
    account_->bind();
    reports_->bind();
    pages_->bind();
    purchases_->bind();
    rows_->bind();
    search_->bind();
    calls.showTopUpPanel = [this] { purchases_->showTopUpPanel(); };
    bindAlbums(calls);

    // Text replies are tested in this order.
    session_->dispatch().onText("结果", [](const TextReply& r) {
        if (r.count() >= 2) ui::skinnedMessageBox(r.field(2), 0, "搜索结果：");  // no text: no empty box
    });
    account_->addReplyHandlers();
    purchases_->addReplyHandlers();
    reports_->addReplyHandlers();
    search_->addReplyHandlers();
    pages_->addReplyHandlers();
    albumCreation_->addReplyHandlers();
    albumChart_->addReplyHandlers();
    albumSongs_->addReplyHandlers();
    ownAlbums_->addReplyHandlers();
    ownSongs_->addReplyHandlers();
    addDispatchedInPlace();
}

void OnlineModule::bindAlbums(ModuleCalls& calls) {
    PlayerCore& player = *player_;
    pictureCache_ = std::make_unique<PictureCache>(player.state().pictureCacheDir);
    albumWindow_ = std::make_unique<AlbumWindowLoader>(player, *session_, *pictureCache_);
    albumChart_ = std::make_unique<AlbumChart>(player, *session_, *pictureCache_, *albumWindow_);
    albumSongs_ = std::make_unique<AlbumSongs>(player, *session_);
    uploadQueue_ = std::make_unique<UploadQueue>(player.windows().infoCenterWindow.超级列表框上传);
    ownAlbums_ = std::make_unique<OwnAlbums>(player, *session_, *account_, *uploadQueue_);
    ownSongs_ = std::make_unique<OwnSongs>(player, *session_);
    albumCreation_ = std::make_unique<AlbumCreation>(player, *session_, *account_);
    upload_ = std::make_unique<MusicUpload>(player, *session_, *account_, *uploadQueue_);
    albumWindow_->bind();
    albumChart_->bind();
    ownAlbums_->bind();
    ownSongs_->bind();
    albumCreation_->bind();
    upload_->bind();
    // A collected album's row opens its album: the call runs on a thread of its own.
    calls.openAlbumWindow = [this](int index) { albumWindow_->loadAlbumWindow(index); };
    calls.clearUserLists = [this] {
        InfoCenterWindow& info = player_->windows().infoCenterWindow;
        info.超级列表框音乐管理.clearRows();
        info.超级列表框上传.clearRows();
        info.组合框专辑.clear();
    };
}

// Replies the dispatch answers itself.
void OnlineModule::addDispatchedInPlace() {
    ReplyDispatch& d = session_->dispatch();
    d.onWholeText("创建失败",
                  [](const TextReply&) { ui::skinnedMessageBox("创建失败，专辑名称已被使用", 0, "温馨提示："); });
    // Only the counters the reply has are set.
    d.onFields("总页数", [this](const FieldsReply& r) {
        player_->catalogue().listPages.update([&](auto& pages) {
            for (std::size_t i = 1; i <= 5 && i + 1 <= r.count(); ++i)
                pages[i].lastPage = static_cast<int>(parseInteger(r.element(i + 1)));
        });
        // A tab chosen before the reply showed its paging controls without it.
        ui::runOnUi([this] { pages_->onLastPagesChanged(); });
    });
}

void OnlineModule::started(std::function<void()> goOn) {
    rows_->bindLists();  // the six lists and the cover boxes exist now
    albumChart_->bindCoverBoxes();
    account_->loadSavedLogin();
    // The start-up goes on once the server is connected; without it the program ends.
    session_->connectToServer(std::move(goOn));
}

void OnlineModule::shutDown() {
    reports_->closeHeartbeatLock();
    // The clock page may take its whole time-out: it is read on a thread of its
    // own, which then reports and only after that disconnects.
    bool report = player_->state().loggedIn.load();
    auto done = std::make_shared<std::promise<void>>();
    reported_ = done->get_future();
    hooks::spawn([this, report, done] {
        if (report) reports_->reportOnlineTime();
        session_->disconnect();
        done->set_value();
    });
}

void OnlineModule::awaitShutDown() {
    // The process ends after the orderly end: the report must be out before, but
    // a clock page that never answers must not hold the end for good.
    if (reported_.valid())
        reported_.wait_for(std::chrono::milliseconds(settings::integer("online.end_report_wait_ms")));
}

}  // namespace vd::online
