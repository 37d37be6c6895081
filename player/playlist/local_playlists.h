// The local playlists: the playlist ("我的DJ") and the collected albums, their
// rows in the playlist tree and their two enciphered files in the player's
// folder, "music.dll" and "music2.dll".
#pragma once

#include "common/guarded.h"
#include "common/records.h"
#include "player/playlist/playlist_text.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vd {

namespace ui {
class TreeList;
struct TreeRow;
}  // namespace ui
class AudioPlayer;
class CatalogueWidgets;
class MainWindow;
class Transport;
struct ListPlays;
struct ModuleCalls;
struct SharedState;

class LocalPlaylists {
public:
    LocalPlaylists(MainWindow& main, CatalogueWidgets& catalogue, SharedState& state, AudioPlayer& audio,
                   Transport& transport, ListPlays& plays, const ModuleCalls& calls);
    LocalPlaylists(const LocalPlaylists&) = delete;
    LocalPlaylists& operator=(const LocalPlaylists&) = delete;

    // Binds the open button and the tree's clicks and hover. UI thread, before the main window loads.
    void bind();

    // Rows. Entry i of the playlist is row i + 1 under the first header; album j
    // is row (second header) + j. Rows are only ever appended at their group's end.
    // Appends the row of the entry just appended to `playlist`; isNetwork marks a
    // network song. Hold playlistLock around appending the entry and this call
    // when other threads may add too.
    void addPlaylistRow(const std::string& title, bool isNetwork);
    // Collects an album at the end of the second group unless it is collected already. Does not save.
    void addCollectedAlbum(std::int32_t albumId, const std::string& name);
    // The same for each album in turn, with one change of the tree for all.
    void addCollectedAlbums(const std::vector<CollectedAlbum>& albums);
    // Appends entries to the playlist with their rows, as addPlaylistRow does for
    // each (a network song when its f9 is a network address), in one change of the tree.
    void addPlaylistEntries(std::vector<SongRecord> songs);
    // False when some playlist entry has exactly this title.
    bool isTitleNotInPlaylist(const std::string& title);
    // False when the album is collected.
    bool isAlbumNotCollected(std::int32_t albumId);
    // The second top-level row (the collected albums' header); 0 when there are fewer than two.
    int findAlbumGroupRow();
    void showPlaylistCount(int entries);
    void showAlbumCount(int albums);

    // Files.
    std::string playlistFile() const;         // runDirectory + "/music.dll"
    std::string collectedAlbumsFile() const;  // runDirectory + "/music2.dll"
    // Writes both files, each through a temporary file and a rename. With
    // showMessage success is confirmed; a failed write of either file is always
    // reported, with the file and the system's reason on a line of its own. Any thread, but never while holding
    // playlistLock.
    void savePlaylists(bool showMessage);
    // Reads both files into the lists and the tree, once at start-up. A missing file
    // is an empty list; a damaged one (or one beyond files.playlist_max_bytes) is
    // reported and read as nothing at all, and is moved to a dated name beside it
    // first, which the message names. A folder, FIFO or device in a file's place
    // is reported, left where it is and never replaced by a save.
    void loadPlaylists();

    // The tree's events. UI thread: row 1 (or none) clears the selection; the
    // delete column removes an entry or a collected album with its row and saves;
    // any other column plays the row through the list plays.
    void handleTreeCellClick(int row, int column);
    // A list-play handler: a playlist row goes to the transport; a collected
    // album's row opens its album window when the album chart holds it.
    void playTreeRow(int row);
    // UI thread: moves the delete mark to the hovered row (never to a header).
    void showTreeHoverIcon(int row);

    // Asks for files and appends each one whose title is not in the playlist yet,
    // then shows the tree's tab and saves. UI thread.
    void addLocalFiles();
    // The length text of a local file as the player shows it ("01:05"); a file that
    // does not open gives a text that ends in "-1".
    std::string localFileLength(const std::string& path);

    ui::TreeList& tree();

    // The playlist; entry i (from 1) is playlist[i - 1].
    Guarded<std::vector<SongRecord>> playlist;
    // Ids of the collected albums in the order they were collected.
    Guarded<std::vector<std::int32_t>> favouriteAlbumIds;
    // Keeps the two lists and the tree's rows in step. Held only for short list
    // and tree changes, never while a box is open or anything waits for the UI
    // thread. Never call savePlaylists while holding it.
    std::recursive_mutex playlistLock;
    // The tree row that shows the delete mark; 0 at start. Under playlistLock.
    int hoverRow = 0;

private:
    ui::TreeRow playlistRow(const std::string& title, bool isNetwork) const;
    ui::TreeRow albumRow(const std::string& name) const;
    bool deleteTreeRow(int row);
    void followRemovedRow(int row);
    int treeColumn(int i) const;
    std::vector<CollectedAlbum> collectedAlbums();

    MainWindow& main_;
    CatalogueWidgets& catalogue_;
    SharedState& state_;
    AudioPlayer& audio_;
    Transport& transport_;
    ListPlays& plays_;
    const ModuleCalls& calls_;
    // Where the add-files box opened files last; empty: the user's home. UI thread.
    std::string lastFolder_;
    // Serialises whole saves, so an older snapshot never lands after a newer one.
    // Taken before playlistLock, never after it.
    std::mutex saveLock_;
};

// The title of a local file: its name without the last "." and what follows;
// a name without "." is its own title.
std::string localFileTitle(const std::string& path);

}  // namespace vd
