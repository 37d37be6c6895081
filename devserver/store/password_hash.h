// Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes, in the form
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vd::devserver {

// Iterations of new hashes; a stored hash carries its own count.
constexpr int kPasswordIterations = 100'000;

// A fresh random salt each call; empty when the system gives no random bytes.
std::string hashPassword(std::string_view password);

// Recomputes with the stored salt and count and compares in constant time.
// A malformed record never matches.
bool passwordMatches(std::string_view password, std::string_view stored);

// The work of passwordMatches against a new hash, for a name with no account:
// a refusal then takes as long whether or not the name exists.
void checkWithoutAccount(std::string_view password);

// Hashes computed so far (new ones and checks alike).
std::uint64_t passwordDerivations();

}  // namespace vd::devserver
