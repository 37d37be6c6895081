// Ini files read and written key by key, the way the player's settings files
// have always behaved: GBK contents, case-insensitive section and key names,
// a missing key reads as empty (or 0), a write creates the file and the section
// and keeps every other line. A UTF-8 byte-order mark at the start is skipped and
// kept. Writes replace the file atomically; one lock in the process serialises
// every access, and writers in other processes (the launcher and the player share
// "配置.ini") take the file's write lock from reading to replacing.
#pragma once

#include <string>
#include <string_view>

namespace vd::ini {

// The value of key in section; `fallback` when the file, section or key is missing.
std::string readText(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view fallback = {});

// The value read as an integer: 0 when missing or not a number ("12abc" reads 12).
long long readInt(const std::string& file, std::string_view section, std::string_view key);

// Sets key in section. False when the value, section or key has no GBK form, holds
// a line break, or the file cannot be written; the file is then left as it was.
bool writeText(const std::string& file, std::string_view section, std::string_view key, std::string_view value);

}  // namespace vd::ini
