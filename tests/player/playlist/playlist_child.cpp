// The player's playlists as a process of their own, over the current directory
// as the player's folder, headless:
//
//   playlist_child save-loop <report file>
//     Reads the lists as a start does and reports what it found:
//     "loaded <songs> <albums> <boxes> <in order>", where "in order" is 1 when
//     song i is "song i" with its path and album i is "album i". Then adds one
//     song and one album at a time and saves both files, reporting "saved <n>"
//     after each save, until it is killed or has saved for 60 s ("done").
//
//   playlist_child full-disk <report file>
//     In a mount namespace of its own, mounts a small tmpfs over the current
//     directory, fills it, and saves a playlist there: reports each box shown.
//     Ends with 77 when no mount namespace can be had.
#include "player/list_cells.h"
#include "player/playlist/local_playlists.h"
#include "player/shell/player.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void report(const std::string& file, const std::string& line) {
    std::ofstream out(file, std::ios::app);
    out << line << std::endl;
}

std::string songPath(int i) { return "/home/dj/音乐/" + std::to_string(i) + ".mp3"; }

vd::SongRecord song(int i) {
    vd::SongRecord s;
    s.title() = "song " + std::to_string(i);
    s.duration() = "03:30";
    s.url() = songPath(i);
    return s;
}

struct HeadlessPlayer {
    vd::hooks::FakeClock clock;
    vd::ui::HeadlessLoop loop{clock};
    vd::ui::ScriptedDesktop desktop;
    vd::PlayerWindows windows;
    vd::Player player;

    explicit HeadlessPlayer(const std::string& folder) : player(windows, vd::PlayerSetup{.folder = folder}) {
        player.state().runDirectory = folder;
        player.bind();
        player.catalogue().setUp(windows.mainWindow);
    }
    vd::LocalPlaylists& lists() { return player.playlists(); }
};

int saveLoop(const std::string& reportFile) {
    HeadlessPlayer p(std::filesystem::current_path().string());
    vd::LocalPlaylists& lists = p.lists();
    lists.loadPlaylists();
    std::vector<vd::SongRecord> songs = lists.playlist.get();
    std::vector<std::int32_t> albums = lists.favouriteAlbumIds.get();
    bool inOrder = true;
    for (std::size_t i = 0; i < songs.size(); ++i) inOrder = inOrder && songs[i] == song(static_cast<int>(i) + 1);
    for (std::size_t i = 0; i < albums.size(); ++i)
        inOrder = inOrder && albums[i] == static_cast<std::int32_t>(i) + 1 &&
                  lists.tree().cellText(lists.findAlbumGroupRow() + static_cast<int>(i) + 1,
                                        p.player.catalogue().treeColumns[vd::tree_column::kTitle]) ==
                      "album " + std::to_string(i + 1);
    report(reportFile, "loaded " + std::to_string(songs.size()) + " " + std::to_string(albums.size()) + " " +
                           std::to_string(p.desktop.boxes().size()) + " " + (inOrder ? "1" : "0"));
    if (!inOrder || !p.desktop.boxes().empty()) return 1;

    int n = static_cast<int>(songs.size());
    // Albums catch up with the songs one at a time.
    int m = static_cast<int>(albums.size());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (m < n) {
            ++m;
        } else {
            ++n;
            ++m;
            {
                std::lock_guard hold(lists.playlistLock);
                lists.playlist.update([&](auto& list) { list.push_back(song(n)); });
                lists.addPlaylistRow(song(n).title(), false);
            }
        }
        lists.addCollectedAlbum(m, "album " + std::to_string(m));
        lists.savePlaylists(false);
        if (!p.desktop.boxes().empty()) return 1;
        report(reportFile, "saved " + std::to_string(n) + " " + std::to_string(m));
        p.loop.pump();
    }
    report(reportFile, "done");
    return 0;
}

// A mount namespace of our own, where a mount is seen by no other process.
std::string ownMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the right to it here, a user namespace of our own may give it.
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        auto put = [](const char* file, const std::string& text) {
            int fd = ::open(file, O_WRONLY);
            if (fd < 0) return;
            (void)!::write(fd, text.data(), text.size());
            ::close(fd);
        };
        put("/proc/self/setgroups", "deny");
        put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("private mounts: ") + std::strerror(errno);
    return {};
}

int fullDisk(const std::string& reportFile) {
    const std::string folder = std::filesystem::current_path().string();
    if (std::string why = ownMountNamespace(); !why.empty()) {
        report(reportFile, "skip " + why);
        return 77;
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
        report(reportFile, std::string("skip mount: ") + std::strerror(errno));
        return 77;
    }
    HeadlessPlayer p(folder);
    vd::LocalPlaylists& lists = p.lists();
    {
        std::lock_guard hold(lists.playlistLock);
        lists.playlist.update([&](auto& list) { list.push_back(song(1)); });
        lists.addPlaylistRow(song(1).title(), false);
    }
    lists.addCollectedAlbum(1, "album 1");
    // Everything the disk has left goes to one file.
    {
        std::ofstream filler(folder + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    lists.savePlaylists(false);
    // One line each: a line break inside a box's text is written as a backslash and an n.
    for (const auto& box : p.desktop.boxes()) {
        std::string text = box.text;
        for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.replace(at, 1, "\\n");
        report(reportFile, "box " + text);
    }
    report(reportFile, "done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    if (mode == "save-loop") return saveLoop(argv[2]);
    if (mode == "full-disk") return fullDisk(argv[2]);
    return 2;
}
