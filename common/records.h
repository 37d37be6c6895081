// Plain records shared by the subsystems. Texts are UTF-8 inside the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vd {

// Names one control: the window it lives in and the control itself. 0 is none.
struct ComponentRef {
    std::uint32_t window = 0;
    std::uint32_t control = 0;
    bool operator==(const ComponentRef&) const = default;
};

// A catalogue or playlist song.
struct SongRecord {
    std::string f0;   // song id
    std::string f1;   // album id
    std::string f2;   // list number "1" to "6"
    std::string f3;   // title
    std::string f4;   // duration text
    std::string f5;   // carried along, unread
    std::string f6;   // carried along, unread
    std::string f7;   // carried along, unread
    std::string f8;   // main URL, or a local path for local playlist entries
    std::string f9;   // alternative URL, tried first when a stream opens
    std::string f10;  // price in coins
    bool operator==(const SongRecord&) const = default;

    // The fields by what they hold. The numbered names stay because the server's
    // lines and the playlist file are described by them.
    const std::string& id() const { return f0; }
    std::string& id() { return f0; }
    const std::string& albumId() const { return f1; }
    std::string& albumId() { return f1; }
    const std::string& listNumber() const { return f2; }
    std::string& listNumber() { return f2; }
    const std::string& title() const { return f3; }
    std::string& title() { return f3; }
    const std::string& duration() const { return f4; }
    std::string& duration() { return f4; }
    // The server's three further fields, stored and never read.
    const std::string& extra1() const { return f5; }
    std::string& extra1() { return f5; }
    const std::string& extra2() const { return f6; }
    std::string& extra2() { return f6; }
    const std::string& extra3() const { return f7; }
    std::string& extra3() { return f7; }
    const std::string& url() const { return f8; }
    std::string& url() { return f8; }
    const std::string& altUrl() const { return f9; }
    std::string& altUrl() { return f9; }
    const std::string& price() const { return f10; }
    std::string& price() { return f10; }
};

// An album of the chart or of the album window.
struct AlbumRecord {
    ComponentRef box;  // the picture box showing it (cover strip only)
    std::string key;   // album id
    std::string owner;
    std::string avatarUrl;
    std::string name;
    std::string introduction;
    std::string coverUrl;
    std::string rankValue;
    bool operator==(const AlbumRecord&) const = default;
};

// The logged-in user; one instance, kept for the whole run.
struct UserRecord {
    std::string userId;
    std::string account;
    std::string password;
    std::string coins;        // decimal text
    std::string onlineHours;  // decimal text, may have a fraction
    std::string unused;
    bool autoLogin = false;  // the saved "自动" was "1"
    std::string registrationTime;
    std::vector<std::string> boughtSongIds{std::string()};  // starts with one empty text
    int playCount = 0;
    std::string streamToken;
    std::string downloadUrl;
    std::string downloadFolder;
    std::string pendingPurchaseId;
    std::string nextDownloadTitle;
    bool operator==(const UserRecord&) const = default;
};

// One catalogue song list with its paging counters.
struct ListPage {
    ComponentRef list;
    std::string tag;       // "1" to "6"
    int currentPage = 0;   // 1-based once set up
    int lastPage = 0;      // 0 until the server's page count arrives
    int furthestPage = 0;  // highest page whose successor was requested
    bool operator==(const ListPage&) const = default;
};

}  // namespace vd
