/*
 * Queries the song catalogue, whose songs sit in lists 1 to kListCount: pages of a list, counts,
 * title search and suggestions. It also adds usage counts, all in one transaction. Each function
 * holds the database lock while its statement runs.
 */
#include "devserver/store/catalogue.h"

#include "devserver/store/song_query.h"

namespace vd::devserver::catalogue {
namespace {

std::vector<SongRow> readAll(Statement& s) {
    std::vector<SongRow> out;
    while (s.next()) out.push_back(readSong(s));
    return out;
}

}  // namespace

std::vector<SongRow> page(Store& store, int list, int page, int pageSize) {
    // A list out of range, a page below 1 or a page size below 1 returns no rows without touching
    // the database.
    if (list < 1 || list > kListCount || page < 1 || pageSize < 1) return {};
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), songSelect() + "WHERE s.list = ? ORDER BY s.id LIMIT ? OFFSET ?");
    // The offset is computed in long long so a large page number cannot overflow int; page 3 with
    // 14 rows per page skips 28 rows.
    s.bind(1, list).bind(2, pageSize).bind(3, static_cast<long long>(page - 1) * pageSize);
    return readAll(s);
}

int songCount(Store& store, int list) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), "SELECT COUNT(*) FROM songs WHERE list = ?");
    s.bind(1, list);
    // If reading the count fails, the result is 0.
    return s.next() ? static_cast<int>(s.integer(0)) : 0;
}

std::optional<SongRow> song(Store& store, long long id) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), songSelect() + "WHERE s.id = ?");
    s.bind(1, id);
    if (!s.next()) return std::nullopt;
    return readSong(s);
}

// Only lists above 0 are searched, so songs stored with list 0, as uploads are, never appear in
// results.
std::vector<SongRow> search(Store& store, std::string_view text, int limit) {
    std::lock_guard guard(store.db().lock());
    // instr() takes the text as it is: no pattern characters to escape.
    Statement s(store.db(), songSelect() +
                                "WHERE s.list > 0 AND instr(lower(s.title), lower(?)) > 0 "
                                "ORDER BY s.list, s.id LIMIT ?");
    s.bind(1, text).bind(2, limit);
    return readAll(s);
}

std::vector<std::string> suggestions(Store& store, std::string_view text, int limit) {
    std::vector<std::string> out;
    // Suggestions run the full search and keep only the titles, so they follow the same order and
    // limit.
    for (const SongRow& row : search(store, text, limit)) out.push_back(row.title);
    return out;
}

bool addUsage(Store& store, const std::vector<UsageCount>& counts) {
    std::lock_guard guard(store.db().lock());
    Transaction t(store.db());
    if (!t.began()) return false;
    for (const UsageCount& c : counts) {
        Statement known(store.db(), "SELECT 1 FROM songs WHERE id = ?");
        known.bind(1, c.songId);
        // One unknown song id aborts the whole batch, and returning rolls back every count already
        // added.
        if (!known.next()) return false;
        // The upsert adds to an existing (action, song) count instead of failing on the duplicate,
        // so reports of 3 and then 2 leave 5.
        Statement add(store.db(),
                      "INSERT INTO usage_counts(action, song_id, count) VALUES(?, ?, ?) "
                      "ON CONFLICT(action, song_id) DO UPDATE SET count = count + excluded.count");
        add.bind(1, c.action).bind(2, c.songId).bind(3, c.count);
        if (!add.run()) return false;
    }
    return t.commit();
}

}  // namespace vd::devserver::catalogue
