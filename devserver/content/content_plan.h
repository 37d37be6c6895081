// What the devserver generates at its first start, fixed so that tests and
// the README can name it: the accounts with their passwords, the catalogue
// lists, the albums and the media files the songs point at.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace vd::devserver::plan {

struct Account {
    long long id;
    std::string_view account;
    std::string_view password;
    std::string_view email;
    long long coins;
    double onlineHours;
};
// Ids count from 10001 in this order.
std::span<const Account> accounts();
const Account& account(std::string_view name);

struct Media {
    std::string_view file;       // in the data folder's media/
    std::string_view container;  // FFmpeg muxer
    std::string_view encoder;
    double seconds;
    double frequency;
    bool withVideo;
};
std::span<const Media> media();

struct Song {
    long long id;
    int list;           // 1..6, or 0 for an album song
    long long albumId;  // 0 for a catalogue song
    std::string_view title;
    int media;  // index into media()
    long long price;
};
// Catalogue songs (ids from 1, list by list), then the album songs.
const std::vector<Song>& songs();
// The catalogue songs of one list, in order.
std::vector<Song> listSongs(int list);
std::string_view listName(int list);

struct Album {
    long long id;
    std::string_view owner;  // account name
    std::string_view name;
    std::string_view intro;
    long long rank;
};
std::span<const Album> albums();

// Songs an account has bought already: (account, song id).
struct Purchase {
    std::string_view account;
    long long songId;
};
std::span<const Purchase> purchases();

}  // namespace vd::devserver::plan
