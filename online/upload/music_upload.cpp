/*
 * Binds the upload page's two buttons and runs the upload on a spawned thread. startUpload uses
 * uploading_ so a click while an upload runs does nothing. The thread body reads the chosen album,
 * then walks the queue by id: each pending item's length is probed through the audio player, and
 * an UploadFile with a fresh server name is sent by FileSender. Each result goes back into the
 * queue and its row. When at least one file went up, the own songs are requested again, the count
 * is shown and the info window turns to the manage page.
 */
#include "online/upload/music_upload.h"

#include "common/hooks.h"
#include "online/account/account.h"
#include "online/upload/upload_queue.h"
#include "platform/ui/desktop.h"
#include "player/media/audio_player.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

namespace vd::online {
namespace {

// Dialog filter in the form description|patterns.
constexpr const char* kFilter =
    "10多种音频文件(mp3;mp4;m4a;wma;acc;ac3;ogg;mp2;mp1;wav;aiff)|*.mp3;*.mp4;*.m4a;*.wma;*.acc;*.ac3;*.ogg;*.mp2;*."
    "mp1;*.wav;*.aiff";
// Tab index of the info window's selector shown after a successful upload.
constexpr int kManagePage = 5;

// Any "-1" in the text counts, not only at its end; an empty text counts too.
bool notDecodable(const std::string& length) { return length.empty() || length.find("-1") != std::string::npos; }

}  // namespace

MusicUpload::MusicUpload(PlayerCore& player, ServerSession& session, Account& account, UploadQueue& queue)
    : player_(player), account_(account), queue_(queue), sender_(session) {}

void MusicUpload::bind() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    info.按钮打开上传地址.onClick = [this] { pickUploadFiles(); };
    info.超级按钮确认上传.onClick = [this] { startUpload(); };
}

void MusicUpload::pickUploadFiles() {
    std::vector<std::string> paths = ui::openFilesDialog("打开音乐文件", kFilter);
    // Positions count from 1 in dialog order. A path that add turns away (already queued, or a row
    // with the same name) is silently skipped.
    for (std::size_t k = 0; k < paths.size(); ++k) queue_.add(paths[k], static_cast<int>(k) + 1);
}

void MusicUpload::startUpload() {
    // exchange returns the previous value, so only the click that flips false to true starts a
    // thread.
    if (uploading_.exchange(true)) return;
    hooks::spawn([this] {
        uploadSelectedFiles();
        // Cleared after the body returns on every path, so the next click can start again.
        uploading_ = false;
    });
}

std::string MusicUpload::probeLength(const std::string& path) {
    AudioPlayer& audio = player_.audio();
    // A stream is created only to read its length and is freed straight away, whatever the text.
    AudioPlayer::Handle stream = audio.createStream(path);
    std::string length = audio.lengthText(stream);
    audio.freeStream(stream);
    return length;
}

void MusicUpload::uploadSelectedFiles() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    int chosen = info.组合框专辑.selection();
    std::vector<ui::ComboItem> albums = info.组合框专辑.items();
    // selection() below 0 means nothing is chosen.
    if (chosen < 0 || chosen >= static_cast<int>(albums.size())) {
        ui::skinnedMessageBox("请选择所属专辑", 0, "温馨提示：");
        return;
    }
    // The item's data is sent as a decimal text.
    std::string albumId = std::to_string(albums[chosen].data);
    // Read once, so every file of this run goes under the same account even if the user changes
    // meanwhile.
    UserRecord user = player_.state().currentUser.get();
    int uploaded = 0;
    // The queue may grow or be emptied meanwhile: each step takes the next item as it is then.
    for (std::optional<UploadItem> item = queue_.next(0); item; item = queue_.next(item->id)) {
        // Items already uploaded (result 1) are skipped; failed ones keep 0 and are tried again on
        // the next run.
        if (item->result != 0) continue;
        std::string length = probeLength(item->path);
        if (notDecodable(length)) {
            queue_.showProgress(item->id, "非法");
            continue;
        }
        // Field order is path, base name, server name, duration, category, album id, account,
        // password.
        UploadFile file{item->path,
                        uploadBaseName(item->path),
                        names_.next(uploadExtension(item->path)),
                        length,
                        "音乐",
                        albumId,
                        user.account,
                        user.password};
        std::uint64_t id = item->id;
        // The progress callback runs on this thread during the call, so capturing id by reference
        // stays valid.
        int result = sender_.uploadFile(file, [&](const std::string& text) { queue_.showProgress(id, text); });
        // result is only 0 or 1, so the sum counts the files that went up.
        uploaded += result;
        queue_.setResult(id, result);
        queue_.showProgress(id, result == 1 ? "完成" : "失败");
    }
    if (uploaded == 0) return;
    account_.requestOwnSongs();
    ui::skinnedMessageBox("您上传了 " + std::to_string(uploaded) + " 首音乐，新专辑添加音乐即可显示。", 0,
                          "温馨提示：");
    info.高级选择夹1.setCurrent(kManagePage);
}

}  // namespace vd::online
