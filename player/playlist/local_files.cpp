/*
 * Adds files picked in the open-files dialog to the playlist: each path gets a title from its file
 * name and a length text, a title already in the playlist is refused with a message, and each
 * accepted song is appended with its tree row under playlistLock. Once any file was chosen, the
 * tree's tab is shown and both playlist files are saved.
 */
#include "common/paths.h"
#include "common/time_text.h"
#include "platform/audio/duration_probe.h"
#include "platform/ui/controls/tree_list.h"
#include "platform/ui/desktop.h"
#include "player/media/audio_player.h"
#include "player/playlist/local_playlists.h"
#include "player/windows/main_window.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vd {
namespace {

constexpr int kTreeTab = 2;

// Compares only the last three characters, case-insensitively: "clip.FLV" gives "flv" and matches;
// a name shorter than three characters never matches.
bool isFlvName(const std::string& name) {
    if (name.size() < 3) return false;
    std::string last = name.substr(name.size() - 3);
    std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return std::tolower(c); });
    return last == "flv";
}

}  // namespace

// Cuts at the last dot of the file name, not of the whole path: "music/a.b/song.live.mp3" gives
// "song.live".
std::string localFileTitle(const std::string& path) {
    std::string name = paths::fileName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LocalPlaylists::localFileLength(const std::string& path) {
    // FLV files are measured apart from the FLV panel, which may be playing.
    if (isFlvName(paths::fileName(path))) return mediaTimeText(audio::probeDurationSeconds(path));
    // Any other file is opened as a stream just long enough to read its length text, then freed.
    AudioPlayer::Handle stream = audio_.createStream(path);
    std::string length = audio_.lengthText(stream);
    audio_.freeStream(stream);
    return length;
}

void LocalPlaylists::addLocalFiles() {
    std::vector<std::string> chosen = ui::openFilesDialog(
        "批量打开音乐文件",
        "10多种音频文件|*.mp3;*.mp4;*.m4a;*.flv;*.wma;*.acc;*.ac3;*.ogg;*.mp2;*.mp1;*.wav;*.aiff;*.flv", lastFolder_);
    // The next dialog starts in the folder of the first chosen file.
    if (!chosen.empty()) lastFolder_ = paths::folder(chosen.front());
    for (const std::string& path : chosen) {
        std::string title = localFileTitle(path);
        if (!isTitleNotInPlaylist(title)) {
            ui::skinnedMessageBox("列表中已经有 " + paths::fileName(path));
            continue;
        }
        SongRecord song;
        song.title() = title;
        song.duration() = localFileLength(path);
        song.url() = path;
        // The lock is taken per song and released at the end of each pass, so it is never held
        // across a duplicate's message box or across savePlaylists below.
        std::lock_guard lists(playlistLock);
        playlist.update([&](auto& songs) { songs.push_back(song); });
        addPlaylistRow(title, paths::isNetworkPath(path));
    }
    tree().redraw();
    // With nothing chosen the tree is still redrawn, but the tab stays and nothing is saved.
    if (chosen.empty()) return;
    main_.选择夹主.setCurrent(kTreeTab);
    savePlaylists(false);
}

}  // namespace vd
