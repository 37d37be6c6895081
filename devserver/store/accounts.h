// Accounts, their coins, bought songs and online time.
#pragma once

#include "devserver/store/rows.h"
#include "devserver/store/store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::devserver::accounts {

struct NewAccount {
    std::string account;
    std::string passwordHash;
    std::string email;
    long long coins = 0;
    double onlineHours = 0;
    std::string avatar;
};

// Its id, or nothing when the name is taken or the write failed.
std::optional<long long> create(Store& store, const NewAccount& account);
std::optional<AccountRow> find(Store& store, std::string_view account);
std::optional<AccountRow> findById(Store& store, long long id);

// Stamps the login; the row as it was before (its last login time still the previous one).
std::optional<AccountRow> recordLogin(Store& store, long long id);

std::vector<long long> boughtSongs(Store& store, long long accountId);

enum class Purchase { Bought, AlreadyOwned, TooFewCoins, NoSuchSong, Failed };
struct PurchaseResult {
    Purchase outcome = Purchase::Failed;
    long long coins = 0;  // the balance afterwards
};
// Deducts the price and records the song in one transaction.
PurchaseResult buySong(Store& store, long long accountId, long long songId);

// Adds to the account's online hours and records the report.
bool addOnlineHours(Store& store, long long accountId, double hours);

}  // namespace vd::devserver::accounts
