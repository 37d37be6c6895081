// Every catalogue song the server sent, once each by id, in order of arrival.
// Only appended to; readers get copies. Ids and lists are indexed, so a page
// of new songs costs the same whatever the cache already holds.
#pragma once

#include "common/guarded.h"
#include "common/records.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vd::online {

class SongCache {
public:
    // Appends the song when no cached song has its id; true when it did.
    bool add(const SongRecord& song);
    bool contains(const std::string& id) const;
    std::optional<SongRecord> byId(const std::string& id) const;
    // The cached songs of one list ("1" to "6"), in cache order.
    std::vector<SongRecord> inList(const std::string& tag) const;
    // Up to `count` of them from the one at `first` (from 0).
    std::vector<SongRecord> inList(const std::string& tag, std::size_t first, std::size_t count) const;
    std::size_t size() const;

private:
    struct Songs {
        std::vector<SongRecord> all;
        std::unordered_map<std::string, std::size_t> byId;                 // id to place in `all`
        std::unordered_map<std::string, std::vector<std::size_t>> byList;  // tag to places, in order
    };
    Guarded<Songs> songs_;
};

}  // namespace vd::online
