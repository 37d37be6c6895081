// The online service client as one module of the player: the session with the
// server and its reply dispatch, the account, the reports, the catalogue, the
// albums and the uploads. It binds its own controls and timers, connects when
// the start-up reaches it, and reports the online time and disconnects at the
// orderly end.
#pragma once

#include "player/module.h"

#include <functional>
#include <future>
#include <memory>

namespace vd::online {

class Account;
class AlbumChart;
class AlbumCreation;
class AlbumSongs;
class AlbumWindowLoader;
class CataloguePages;
class MusicUpload;
class OwnAlbums;
class OwnSongs;
class PictureCache;
class Purchases;
class Reports;
class RowActions;
class Search;
class ServerLink;
class ServerSession;
class SongCache;
class UploadQueue;
class UsageCounters;

class OnlineModule final : public PlayerModule {
public:
    // The link to the server; it must outlive the module.
    explicit OnlineModule(ServerLink& link);
    ~OnlineModule() override;

    void bind(PlayerCore& player, ModuleCalls& calls) override;
    void started(std::function<void()> goOn) override;
    void shutDown() override;
    void awaitShutDown() override;

    ServerSession& session() { return *session_; }
    Account& account() { return *account_; }
    Reports& reports() { return *reports_; }
    SongCache& songCache() { return *songCache_; }
    CataloguePages& pages() { return *pages_; }
    UsageCounters& counters() { return *counters_; }
    Purchases& purchases() { return *purchases_; }
    RowActions& rows() { return *rows_; }
    Search& search() { return *search_; }
    PictureCache& pictureCache() { return *pictureCache_; }
    AlbumChart& albumChart() { return *albumChart_; }
    AlbumWindowLoader& albumWindow() { return *albumWindow_; }
    AlbumSongs& albumSongs() { return *albumSongs_; }
    OwnAlbums& ownAlbums() { return *ownAlbums_; }
    OwnSongs& ownSongs() { return *ownSongs_; }
    AlbumCreation& albumCreation() { return *albumCreation_; }
    UploadQueue& uploadQueue() { return *uploadQueue_; }
    MusicUpload& upload() { return *upload_; }

private:
    void addDispatchedInPlace();
    void bindAlbums(ModuleCalls& calls);

    PlayerCore* player_ = nullptr;
    std::unique_ptr<ServerSession> session_;
    std::unique_ptr<Account> account_;
    std::unique_ptr<Reports> reports_;
    std::unique_ptr<SongCache> songCache_;
    std::unique_ptr<CataloguePages> pages_;
    std::unique_ptr<UsageCounters> counters_;
    std::unique_ptr<Purchases> purchases_;
    std::unique_ptr<RowActions> rows_;
    std::unique_ptr<Search> search_;
    std::unique_ptr<PictureCache> pictureCache_;
    std::unique_ptr<AlbumWindowLoader> albumWindow_;
    std::unique_ptr<AlbumChart> albumChart_;
    std::unique_ptr<AlbumSongs> albumSongs_;
    std::unique_ptr<UploadQueue> uploadQueue_;
    std::unique_ptr<OwnAlbums> ownAlbums_;
    std::unique_ptr<OwnSongs> ownSongs_;
    std::unique_ptr<AlbumCreation> albumCreation_;
    std::unique_ptr<MusicUpload> upload_;
    std::future<void> reported_;  // the orderly end's report and disconnect are done
};

}  // namespace vd::online
