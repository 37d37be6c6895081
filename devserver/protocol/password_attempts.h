// Refused password checks, counted per client address and per account over a
// sliding window. A connection is cheap to open again, so counting per
// connection would bound nothing; once either count is full, every check from
// that address or for that account is refused without being made, until the
// oldest refusal in the window has aged out. An account's bound is far above
// an address's: one stranger guessing at an account fills only its own
// address's count, and the owner elsewhere still logs in; only guesses from
// many addresses together hold the account.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vd::devserver {

class PasswordAttempts {
public:
    // At most `perAddress` refused checks from one address, and `perAccount`
    // for one account, within `windowMs`.
    PasswordAttempts(int perAddress, int perAccount, std::uint64_t windowMs);

    // Whether a check for the account (empty: a name that is no account's, only
    // the address counts) from the address may be made now. A check that may is
    // counted as refused until finish() says how it went, so checks running at
    // the same time cannot pass the bound together.
    bool begin(std::string_view account, std::string_view peer);
    void finish(std::string_view account, std::string_view peer, bool passed);

private:
    struct Counts {
        std::deque<std::uint64_t> refusedAt;  // the newest up to the table's bound, oldest first
        int running = 0;
    };
    using Table = std::map<std::string, Counts, std::less<>>;

    std::uint64_t now();
    void forgetOld(Counts& counts, std::uint64_t at) const;
    bool full(Table& table, std::size_t most, std::string_view key, std::uint64_t at);
    void settle(Table& table, std::size_t most, std::string_view key, bool passed, std::uint64_t at);
    void sweep(Table& table, std::size_t& sizeAfterSweep, std::uint64_t at);

    const std::size_t perAddress_;
    const std::size_t perAccount_;
    const std::uint64_t windowMs_;
    std::mutex lock_;
    Table accounts_;
    Table peers_;
    std::size_t accountsAfterSweep_ = 0;
    std::size_t peersAfterSweep_ = 0;
    // The clock's tick wraps at 2^32 ms; this one keeps counting.
    std::uint32_t lastTick_ = 0;
    std::uint64_t elapsed_ = 0;
    bool started_ = false;
};

}  // namespace vd::devserver
