// Ini files read and written key by key, the way the player's settings files
// have always behaved: GBK contents, case-insensitive section and key names,
// a missing key reads as empty (or 0), a write creates the file and the section
// and keeps every other line. A UTF-8 byte-order mark at the start is skipped and
// kept. Writes replace the file atomically; one lock in the process serialises
// every access, and writers in other processes (the launcher and the player share
// "配置.ini") take the file's write lock from reading to replacing.
#pragma once

#include "common/file_cause.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vd::ini {

// The value of key in section; `fallback` when the file, section or key is missing.
std::string readText(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view fallback = {});

// The value read as an integer: 0 when missing or not a number ("12abc" reads 12).
long long readInt(const std::string& file, std::string_view section, std::string_view key);

// Sets key in section. False when the value, section or key has no GBK form, holds
// a line break, or the file cannot be written; the file is then left as it was.
bool writeText(const std::string& file, std::string_view section, std::string_view key, std::string_view value);
// The same, saying why the file could not be written: when false, `cause` holds
// what was wrong with the file or the write (NotWritten for a value that has no
// place in an ini file).
bool writeText(const std::string& file, std::string_view section, std::string_view key, std::string_view value,
               FileCause& cause);

// A whole file made at once, section after section: "[name]" and its
// "key=value" lines in GBK, each line ending in "\r\n". A value that has no GBK
// form or holds a line break is written empty: no read could give it back.
class Writer {
public:
    void section(std::string_view name);
    void key(std::string_view key, std::string_view value);
    void key(std::string_view key, long long value);
    // The file's bytes so far.
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A whole file read and parsed once, for reading many keys of it: each look-up
// answers as readText and readInt would have at the moment it was read.
class Contents {
public:
    // Empty (every key missing) when the file cannot be read, or is larger
    // than `files.ini_max_bytes` or the bound given.
    static Contents read(const std::string& file);
    static Contents read(const std::string& file, std::uint64_t maxBytes);

    std::string text(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    long long integer(std::string_view section, std::string_view key) const;

private:
    struct Section {
        std::vector<std::pair<std::string, std::string>> keys;  // lower-case name, value; in file order
    };
    const std::string* find(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> byName_;  // lower-case name: its first section
};

}  // namespace vd::ini
