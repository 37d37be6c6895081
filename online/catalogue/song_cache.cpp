/*
 * Keeps each song record added once per id, in the order added, with an index from id to position
 * and, for each list tag, the positions of that list's songs. Every read and write goes through
 * songs_, and each lookup returns copies of the records.
 */
#include "online/catalogue/song_cache.h"

#include <algorithm>
#include <limits>

namespace vd::online {

bool SongCache::add(const SongRecord& song) {
    return songs_.update([&](Songs& songs) {
        // A duplicate id fails the emplace, so nothing is added and false is returned, and the
        // first record stays. The stored position is the size before the push, which is the new
        // record's index.
        if (!songs.byId.emplace(song.id(), songs.all.size()).second) return false;
        songs.byList[song.listNumber()].push_back(songs.all.size());
        songs.all.push_back(song);
        return true;
    });
}

bool SongCache::contains(const std::string& id) const {
    return songs_.read([&](const Songs& songs) { return songs.byId.contains(id); });
}

std::optional<SongRecord> SongCache::byId(const std::string& id) const {
    return songs_.read([&](const Songs& songs) -> std::optional<SongRecord> {
        auto it = songs.byId.find(id);
        if (it == songs.byId.end()) return std::nullopt;
        return songs.all[it->second];
    });
}

std::vector<SongRecord> SongCache::inList(const std::string& tag) const {
    return inList(tag, 0, std::numeric_limits<std::size_t>::max());
}

std::vector<SongRecord> SongCache::inList(const std::string& tag, std::size_t first, std::size_t count) const {
    return songs_.read([&](const Songs& songs) {
        std::vector<SongRecord> out;
        auto it = songs.byList.find(tag);
        if (it == songs.byList.end() || first >= it->second.size()) return out;
        // Example: a list of 10 with first 8 and count 5 gives end 10 and two records; a first of
        // 10 or more gives none. The min also keeps first + count from overflowing when count is
        // the maximum.
        std::size_t end = first + std::min(count, it->second.size() - first);
        out.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) out.push_back(songs.all[it->second[i]]);
        return out;
    });
}

std::size_t SongCache::size() const {
    return songs_.read([](const Songs& songs) { return songs.all.size(); });
}

}  // namespace vd::online
