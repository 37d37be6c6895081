// Every catalogue song the server sent, once each by id, in order of arrival.
// Only appended to; readers get copies.
#pragma once

#include "common/guarded.h"
#include "common/records.h"

#include <optional>
#include <string>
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
    std::size_t size() const;

private:
    Guarded<std::vector<SongRecord>> songs_;
};

}  // namespace vd::online
