// Enciphering whole blocks of bytes under a key text, so that a file can be
// kept unreadable to others and a damaged or foreign file is recognised.
//
// A sealed block is: "VDC" and a format version byte (1), a 12-byte nonce, the
// ciphertext and a 16-byte tag. AES-256-GCM, the key derived from the key text
// with PBKDF2-HMAC-SHA256; every encryption draws a fresh nonce.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vd::crypto {

// The sealed form of plain. An empty block stays empty. Empty only when the
// cipher itself fails (no random source).
std::optional<std::string> encryptData(std::string_view plain, std::string_view keyText);

// The plain bytes of a sealed block; empty when the block is damaged, was sealed
// under another key or is not of this format. An empty block gives an empty one.
std::optional<std::string> decryptData(std::string_view sealed, std::string_view keyText);

}  // namespace vd::crypto
