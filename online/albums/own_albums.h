// The album panel's way through its pages: create an album or choose one of
// the own albums, whose tracks and cover are then shown, and confirm it for
// the upload page.
#pragma once

#include "online/session/reply.h"

namespace vd {
class PlayerCore;
}

namespace vd::online {

class Account;
class ServerSession;
class UploadQueue;

class OwnAlbums {
public:
    OwnAlbums(PlayerCore& player, ServerSession& session, Account& account, UploadQueue& queue);

    // UI thread, before the main window loads.
    void bind();
    // "某专辑列表".
    void addReplyHandlers();

    void showCreateAlbumPage();
    void showChooseAlbumPage();
    void confirmOwnAlbum();
    // The choice of 组合框专辑: the upload list starts again with the album's tracks.
    void onOwnAlbumChosen();
    // Thread body: the cover of album `index` of the chart, fetched afresh.
    void loadAlbumCover(int index);
    void fillOwnAlbumTracks(const FieldsReply& reply);

private:
    PlayerCore& player_;
    ServerSession& session_;
    Account& account_;
    UploadQueue& queue_;
};

}  // namespace vd::online
