/*
 * Holds the devserver's fixed seed data as constant tables of accounts, media files, catalogue
 * lists, albums and purchases, and builds the song list from them on the first call to songs().
 * Catalogue songs are numbered from 1, list by list, and take a media file by id modulo the eight
 * audio files, except the first song of list 2, which takes the FLV. The album songs follow with
 * the next ids, three per album. Song titles are built strings kept in a function-static deque, so
 * the string_views in Song stay valid.
 */
#include "devserver/content/content_plan.h"

#include <array>
#include <deque>
#include <stdexcept>
#include <string>

namespace vd::devserver::plan {
namespace {

constexpr std::array kAccounts{
    Account{10001, "demo2014", "demo123456", "demo@vedodor.test", 100, 12.5},
    Account{10002, "djpoor01", "poor123456", "poor@vedodor.test", 5, 0},
    Account{10003, "djowner1", "owner12345", "owner@vedodor.test", 300, 37},
    Account{10004, "岚川用户", "lanchuan88", "lanchuan@vedodor.test", 60, 2},
    Account{10005, "djmaster", "master2014", "master@vedodor.test", 1000, 40},
};

// One file per format; the songs take them in turn, and one song is the FLV.
constexpr std::array kMedia{
    Media{"tone-a.mp3", "mp3", "libmp3lame", 4, 440.0, false},
    Media{"tone-b.wav", "wav", "pcm_s16le", 2, 523.25, false},
    Media{"tone-c.ogg", "ogg", "libvorbis", 3, 587.33, false},
    Media{"tone-d.m4a", "ipod", "aac", 3, 659.25, false},
    Media{"tone-e.wma", "asf", "wmav2", 2, 698.46, false},
    Media{"tone-f.mp2", "mp2", "mp2", 3, 783.99, false},
    Media{"tone-g.ac3", "ac3", "ac3", 2, 880.0, false},
    Media{"tone-h.aiff", "aiff", "pcm_s16be", 2, 987.77, false},
    Media{"mix.flv", "flv", "aac", 4, 330.0, true},
};
// Index of mix.flv in kMedia. kAudioMedia counts the audio files before it, so id % kAudioMedia
// never picks the FLV.
constexpr int kFlvMedia = 8;
constexpr int kAudioMedia = 8;

struct ListPlan {
    std::string_view name;
    std::string_view titleStem;
    int count;
};
constexpr std::array kLists{
    ListPlan{"最强音", "最强音劲爆舞曲", 30}, ListPlan{"现场串烧", "现场串烧", 20},
    ListPlan{"慢摇", "慢摇夜色", 16},         ListPlan{"中文", "中文DJ舞曲", 14},
    ListPlan{"英文", "English Remix ", 8},    ListPlan{"推荐走势", "推荐走势热歌", 10},
};
// The first live mix is the FLV.
constexpr int kFlvList = 2;
// With eight albums this gives 24 album songs, titled 原创DJ作品01 to 24.
constexpr int kSongsPerAlbum = 3;

constexpr std::array kAlbums{
    Album{1, "djowner1", "夜店电音精选集", "收录夜店最热门的电子舞曲，适合派对播放。", 95},
    Album{2, "djowner1", "午夜慢摇珍藏版", "深夜独处时的慢摇节奏，轻松又有味道。", 80},
    Album{3, "djmaster", "经典中文串烧合辑", "经典中文歌曲的串烧混音，一听停不下来。", 80},
    Album{4, "岚川用户", "岚川原创舞曲合辑", "岚川用户的原创作品，欢迎试听与收藏。", 72},
    Album{5, "djmaster", "英文电音派对现场", "英文电音的派对现场录音，气氛火爆。", 60},
    Album{6, "djowner1", "车载劲爆舞曲大全", "开车路上提神醒脑的劲爆舞曲合集。", 45},
    Album{7, "djmaster", "现场打碟实录专辑", "现场打碟的完整实录，原汁原味。", 30},
    Album{8, "demo2014", "新人试音专辑一号", "新人的第一张试音专辑，请多多指教。", 12},
};

constexpr std::array kPurchases{Purchase{"demo2014", 1}, Purchase{"demo2014", 3}};

// Titles live as long as the plan; a deque never moves them.
std::deque<std::string>& titles() {
    // push_back on a deque keeps references to existing elements valid, so the views taken from
    // earlier titles stay good while more are added.
    static std::deque<std::string> store;
    return store;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::vector<Song> buildSongs() {
    std::vector<Song> out;
    long long id = 1;
    for (int list = 1; list <= static_cast<int>(kLists.size()); ++list) {
        const ListPlan& l = kLists[list - 1];
        for (int i = 1; i <= l.count; ++i, ++id) {
            titles().push_back(std::string(l.titleStem) + twoDigits(i));
            // Example: id 9 gives 9 % 8 = 1, tone-b.wav. List 1 holds 30 songs, so id 31 is the
            // first of list 2 and takes the FLV instead of media 7.
            const int media = (list == kFlvList && i == 1) ? kFlvMedia : static_cast<int>(id % kAudioMedia);
            // The price 2 + (id * 3) % 9 lies between 2 and 10: id 1 costs 5 and id 3 costs 2.
            out.push_back({id, list, 0, titles().back(), media, 2 + (id * 3) % 9});
        }
    }
    // The ids continue after the 98 catalogue songs (30+20+16+14+8+10), so album 1 gets songs 99
    // to 101, each priced 2.
    int n = 1;
    for (const Album& a : kAlbums)
        for (int i = 0; i < kSongsPerAlbum; ++i, ++id, ++n) {
            titles().push_back("原创DJ作品" + twoDigits(n));
            out.push_back({id, 0, a.id, titles().back(), static_cast<int>(id % kAudioMedia), 2});
        }
    return out;
}

}  // namespace

std::span<const Account> accounts() { return kAccounts; }

const Account& account(std::string_view name) {
    for (const Account& a : kAccounts)
        if (a.account == name) return a;
    // Names match exactly; an unplanned name is a programming error.
    throw std::logic_error("no planned account " + std::string(name));
}

std::span<const Media> media() { return kMedia; }

const std::vector<Song>& songs() {
    // Built once, on the first call, and shared afterwards; buildSongs is the only code that fills
    // titles().
    static const std::vector<Song> all = buildSongs();
    return all;
}

std::vector<Song> listSongs(int list) {
    std::vector<Song> out;
    for (const Song& s : songs())
        if (s.list == list) out.push_back(s);
    return out;
}

// 6 is the number of entries in kLists; any other list gives the empty name.
std::string_view listName(int list) { return list >= 1 && list <= 6 ? kLists[list - 1].name : std::string_view(); }

std::span<const Album> albums() { return kAlbums; }

std::span<const Purchase> purchases() { return kPurchases; }

}  // namespace vd::devserver::plan
