// The "|"-separated lines that replies carry, in UTF-8 (converted to GBK when
// the frame is built). Stored texts never hold "|": the requests that store
// text refuse it.
#pragma once

#include "devserver/protocol/web_addresses.h"
#include "devserver/store/albums.h"
#include "devserver/store/rows.h"

#include <string>
#include <string_view>
#include <vector>

namespace vd::devserver {

// word, "成功", user id, account, coins, online hours, last login, registration time, bought ids ("," between).
std::string accountReply(std::string_view word, const AccountRow& account, std::string_view lastLogin,
                         const std::vector<long long>& boughtIds);
// id, list, title, duration, auditions, collects, added, main URL, alternative URL, price.
std::string catalogueSongLine(const SongRow& song, const WebAddresses& web);
// id, owner, avatar URL, name, introduction, cover URL, rank.
std::string albumLine(const AlbumRow& album, const WebAddresses& web);
// id, album id, title, duration, auditions, collects, added, URL, price.
std::string albumSongLine(const SongRow& song, const WebAddresses& web);
// album name, song title, album id, song id (the two keys a deletion names).
std::string ownSongLine(const albums::UploadedSong& song);

// Hours with at most four decimals, without trailing zeros: 12.5, 13.75, 0.
std::string hoursText(double hours);

}  // namespace vd::devserver
