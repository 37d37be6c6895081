// Buying songs with coins and the coin top-up: the purchase panel, the "买歌"
// request and reply, the hand-over of a download URL with a fresh token to the
// download dialog, and the top-up panel that opens a coin pack's shop page.
#pragma once

#include "common/guarded.h"
#include "common/records.h"
#include "online/session/reply.h"

#include <string>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class ServerSession;
class SongCache;

class Purchases {
public:
    Purchases(PlayerCore& player, ServerSession& session, SongCache& cache);

    // The panels' buttons. UI thread, before the main window loads.
    void bind();
    void addReplyHandlers();

    // A download asked for by a logged-in user: a bought song goes straight to
    // the download dialog, any other is offered (or bought at once).
    void buyOrDownloadSong(const SongRecord& song);
    bool isSongBought(const std::string& songId) const;
    void sendPurchaseRequest();
    void applyPurchaseSuccess(const std::string& coins, const std::string& songId);
    void offerTopUp();
    // The download URL with a fresh token goes to the user's record and the
    // clipboard, and the download dialog is shown. An empty URL opens nothing.
    void openDownloadDialog(const std::string& url);
    void showTopUpPanel();
    void openCoinShop();

private:
    PlayerCore& player_;
    ServerSession& session_;
    SongCache& cache_;
    // The song the next "买歌" names: its URL is used when the cache lacks it.
    Guarded<SongRecord> pending_;
};

}  // namespace vd::online
