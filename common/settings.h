// Every value the implementer chooses (addresses, ports, keys, limits) read from
// one file, with defaults that work on one machine against devserver.
//
// The file is $VEDODOR_SETTINGS when set, otherwise
// $XDG_CONFIG_HOME/vedodor/settings.conf (~/.config/vedodor/settings.conf).
// It holds UTF-8 lines "key = value"; "#" starts a comment. A missing file
// means every default.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vd::settings {

struct Definition {
    std::string_view key;
    std::string_view defaultValue;
    std::string_view meaning;
};

// Every setting with its default, in the order the README lists them.
std::span<const Definition> definitions();

// The current value. Asking for a key that is not defined is a programming error
// and throws std::logic_error.
std::string text(std::string_view key);
long long integer(std::string_view key);

// Where the settings file is looked for.
std::string filePath();

// Loads the file over the defaults. Returns one line per problem (unknown key,
// malformed line, a number setting that is not a number: its default stays);
// the valid lines are taken all the same. A file that is there but cannot be
// read (not a regular file, too large, unreadable) is one problem, and every
// default stays. Never blocks on a FIFO or a device.
std::vector<std::string> load(const std::string& file);

// For tests: set one value, or go back to every default.
void set(std::string_view key, std::string value);
void resetToDefaults();

}  // namespace vd::settings
