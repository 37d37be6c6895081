#include "devserver/protocol/password_check.h"

#include "devserver/protocol/account_rules.h"
#include "devserver/store/accounts.h"
#include "devserver/store/password_hash.h"

namespace vd::devserver {

std::optional<AccountRow> checkPassword(const ServerContext& c, const Session& s,
                                        const std::optional<std::string>& account,
                                        const std::optional<std::string>& password) {
    const bool wellFormed = account && password && isValidAccountName(*account) && isValidPassword(*password);
    // Only names that could be an account's are counted as one: they are short.
    const std::string counted = account && isValidAccountName(*account) ? *account : std::string();
    if (!c.passwordAttempts->begin(counted, s.peer)) {
        c.note("password check from " + s.peer + (counted.empty() ? std::string() : " for " + counted) +
               " refused: too many refused checks");
        return std::nullopt;
    }
    std::optional<AccountRow> row;
    if (wellFormed) row = accounts::find(c.store, *account);
    bool matches = false;
    // Every check costs a hash, so a refusal takes as long whatever made it.
    if (row) matches = passwordMatches(*password, row->passwordHash);
    else checkWithoutAccount(password.value_or(std::string()));
    c.passwordAttempts->finish(counted, s.peer, matches);
    if (!matches) return std::nullopt;
    return row;
}

}  // namespace vd::devserver
