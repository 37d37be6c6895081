/*
 * Builds the "|"-separated UTF-8 lines that replies carry, one function per line shape, in the
 * field order the client reads. Numbers are plain decimals, stored times are cut to their first
 * ten characters, and URLs come from WebAddresses.
 */
#include "devserver/protocol/reply_lines.h"

#include <charconv>

namespace vd::devserver {
namespace {

// "|" goes only between parts, so an empty last part still leaves a trailing separator: {"a", ""}
// gives "a|".
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '|';
        out += parts[i];
    }
    return out;
}

std::string number(long long n) { return std::to_string(n); }

// The date part of a stored time.
std::string dayOf(const std::string& time) { return time.substr(0, 10); }

}  // namespace

std::string hoursText(double hours) {
    char buffer[64];
    // Four fixed decimals, then trailing zeros and a bare point are trimmed: 12.5 gives "12.5000"
    // then "12.5", 3.0 gives "3". A value too long for the buffer gives "0".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, hours, std::chars_format::fixed, 4);
    if (ec != std::errc()) return "0";
    std::string out(buffer, end);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    // A tiny negative such as -0.00001 prints as "-0.0000" and trims to "-0", shown as "0".
    return out == "-0" ? "0" : out;
}

std::string accountReply(std::string_view word, const AccountRow& a, std::string_view lastLogin,
                         const std::vector<long long>& boughtIds) {
    std::string bought;
    // Bought ids are joined with "," so together they stay one field of the line.
    for (std::size_t i = 0; i < boughtIds.size(); ++i) {
        if (i) bought += ',';
        bought += number(boughtIds[i]);
    }
    return join({std::string(word), "成功", number(a.id), a.account, number(a.coins), hoursText(a.onlineHours),
                 std::string(lastLogin), a.registeredAt, bought});
}

std::string catalogueSongLine(const SongRow& s, const WebAddresses& web) {
    return join({number(s.id), number(s.list), s.title, s.duration, number(s.auditions), number(s.collects),
                 dayOf(s.addedAt), web.song(s), web.alternativeSong(s), number(s.price)});
}

std::string albumLine(const AlbumRow& a, const WebAddresses& web) {
    return join({number(a.id), a.owner, web.picture(a.avatar), a.name, a.intro, web.picture(a.cover), number(a.rank)});
}

std::string albumSongLine(const SongRow& s, const WebAddresses& web) {
    return join({number(s.id), number(s.albumId), s.title, s.duration, number(s.auditions), number(s.collects),
                 dayOf(s.addedAt), web.song(s), number(s.price)});
}

std::string ownSongLine(const albums::UploadedSong& s) {
    return join({s.albumName, s.title, number(s.albumId), number(s.songId)});
}

}  // namespace vd::devserver
