#include "online/catalogue/song_cache.h"

#include <algorithm>

namespace vd::online {

bool SongCache::add(const SongRecord& song) {
    return songs_.update([&](std::vector<SongRecord>& songs) {
        if (std::any_of(songs.begin(), songs.end(), [&](const SongRecord& s) { return s.f0 == song.f0; })) return false;
        songs.push_back(song);
        return true;
    });
}

bool SongCache::contains(const std::string& id) const { return byId(id).has_value(); }

std::optional<SongRecord> SongCache::byId(const std::string& id) const {
    return songs_.read([&](const std::vector<SongRecord>& songs) -> std::optional<SongRecord> {
        auto it = std::find_if(songs.begin(), songs.end(), [&](const SongRecord& s) { return s.f0 == id; });
        if (it == songs.end()) return std::nullopt;
        return *it;
    });
}

std::vector<SongRecord> SongCache::inList(const std::string& tag) const {
    return songs_.read([&](const std::vector<SongRecord>& songs) {
        std::vector<SongRecord> out;
        std::copy_if(songs.begin(), songs.end(), std::back_inserter(out), [&](const SongRecord& s) { return s.f2 == tag; });
        return out;
    });
}

std::size_t SongCache::size() const { return songs_.read([](const auto& songs) { return songs.size(); }); }

}  // namespace vd::online
