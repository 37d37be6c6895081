// Rows of the store as the request handlers read them. Texts are UTF-8.
#pragma once

#include <string>

namespace vd::devserver {

struct AccountRow {
    long long id = 0;
    std::string account;
    std::string passwordHash;
    std::string email;
    long long coins = 0;
    double onlineHours = 0;
    std::string registeredAt;
    std::string lastLoginAt;
    std::string avatar;  // picture file name
};

struct SongRow {
    long long id = 0;
    int list = 0;           // 1..6 for catalogue songs, 0 for album songs
    long long albumId = 0;  // 0 for catalogue songs
    std::string title;
    std::string duration;
    long long auditions = 0;  // usage counts the clients reported
    long long collects = 0;
    std::string addedAt;
    std::string file;       // relative to the data folder
    std::string extension;  // with its dot: ".mp3"
    long long price = 0;
    long long uploaderId = 0;
};

struct AlbumRow {
    long long id = 0;
    long long ownerId = 0;
    std::string owner;  // the owner's account name
    std::string name;
    std::string intro;
    std::string avatar;  // picture file names
    std::string cover;
    long long rank = 0;
};

}  // namespace vd::devserver
