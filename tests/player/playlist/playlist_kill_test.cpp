// The playlists of a process killed at random moments while it saves them
// again and again: every next start reads one whole list that was written,
// never a cut one, an empty one or an older one than its last finished save.
#include "tests/player/playlist/playlist_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

namespace vd::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// What a kill can only catch by luck, seen at every save: a save never writes
// into the file a reader has open, it puts a whole new file in its place.
using PlaylistSave = PlaylistFixture;

// The bytes an open descriptor reads from its start.
std::string readFrom(int fd) {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

TEST_F(PlaylistSave, ASaveReplacesEachFileAndNeverWritesIntoTheOldOne) {
    collectSong(localSong("one", "/m/one.mp3"), 0);
    lists().addCollectedAlbum(1, "一");
    lists().savePlaylists(false);
    int n = 1;
    for (const std::string& file : {lists().playlistFile(), lists().collectedAlbumsFile()}) {
        SCOPED_TRACE(file);
        ++n;
        collectSong(localSong(std::to_string(n), "/m/" + std::to_string(n) + ".mp3"), 0);
        lists().addCollectedAlbum(n, std::to_string(n));
        const std::string before = readAll(file);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat opened {};
        ASSERT_EQ(::fstat(fd, &opened), 0);
        lists().savePlaylists(false);
        EXPECT_TRUE(readFrom(fd) == before) << "the open file still holds the old list, whole";
        ::close(fd);
        struct stat named {};
        ASSERT_EQ(::stat(file.c_str(), &named), 0);
        EXPECT_NE(named.st_ino, opened.st_ino) << "the name holds another file";
        EXPECT_FALSE(readAll(file) == before) << "with the new list";
    }
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_EQ(plainText(lists().collectedAlbumsFile()), "1|一\r\n2|2\r\n3|3\r\n");
}

TEST(PlaylistKill, EveryStartAfterAKillReadsAWholeListThatWasWritten) {
    TempDir dir;
    const std::string report = dir.file("report.txt"), log = dir.file("child.log");
    const std::string folder = dir.file("center");
    std::filesystem::create_directory(folder);
    const std::vector<std::string> args{VEDODOR_PLAYLIST_CHILD, "save-loop", report};
    auto savedLines = [&] {
        int saved = 0;
        for (const std::string& line : lines(readAll(report))) saved += line.starts_with("saved ");
        return saved;
    };

    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 200);
    const auto overall = std::chrono::steady_clock::now() + 90s;
    int kills = 0;
    for (int round = 0; round < 40 && std::chrono::steady_clock::now() < overall; ++round) {
        const int before = savedLines();
        ChildProgram child(args, folder, {}, log);
        ASSERT_GT(child.id(), 0);
        // The delay counts from its first save, so that a slow start does not use it up.
        child.waitUntil([&] { return savedLines() > before; }, 60s);
        if (!child.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ASSERT_FALSE(child.ended()) << child.howItEnded() << "\n" << child.said() << readAll(report);
        child.end();
        ++kills;
    }
    ChildProgram last(args, folder, {}, log);
    ASSERT_GT(last.id(), 0);
    auto starts = [&] {
        int loaded = 0;
        for (const std::string& line : lines(readAll(report))) loaded += line.starts_with("loaded ");
        return loaded;
    };
    last.waitUntil([&] { return starts() == kills + 1; }, 60s);
    last.end();

    // Each start found one whole list: both lists in order, no box, at least
    // as long as the last save its run finished, at most one longer.
    int started = 0;
    long lastSongs = 0, lastAlbums = 0;
    for (const std::string& line : lines(readAll(report))) {
        std::istringstream fields(line);
        std::string word;
        long songs = 0, albums = 0;
        fields >> word >> songs >> albums;
        if (word == "saved") {
            lastSongs = songs;
            lastAlbums = albums;
        } else if (word == "loaded") {
            ++started;
            int boxes = -1, inOrder = 0;
            fields >> boxes >> inOrder;
            SCOPED_TRACE("start " + std::to_string(started) + ": " + line);
            EXPECT_EQ(boxes, 0) << "no list was damaged";
            EXPECT_EQ(inOrder, 1) << "each list reads back whole and in order";
            EXPECT_GE(songs, lastSongs);
            EXPECT_LE(songs, lastSongs + 1);
            EXPECT_GE(albums, lastAlbums);
            EXPECT_LE(albums, lastAlbums + 1);
        }
    }
    EXPECT_EQ(started, kills + 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    RecordProperty("kills", kills);
}

}  // namespace
}  // namespace vd::test
