// Catalogue songs (six lists), search, suggestions and usage counts.
#pragma once

#include "devserver/store/rows.h"
#include "devserver/store/store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::devserver::catalogue {

constexpr int kListCount = 6;

// Page 1 is the first; an empty result past the end.
std::vector<SongRow> page(Store& store, int list, int page, int pageSize);
int songCount(Store& store, int list);
std::optional<SongRow> song(Store& store, long long id);

// Catalogue songs whose title holds the text (ASCII letters in any case), in list order.
std::vector<SongRow> search(Store& store, std::string_view text, int limit);
// Their titles.
std::vector<std::string> suggestions(Store& store, std::string_view text, int limit);

struct UsageCount {
    std::string action;  // "试听" or "收藏"
    long long songId = 0;
    long long count = 0;
};
// Adds every count, or none: false when a song is unknown or the write failed.
bool addUsage(Store& store, const std::vector<UsageCount>& counts);

}  // namespace vd::devserver::catalogue
