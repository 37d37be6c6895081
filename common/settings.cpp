/*
 * Holds the program's settings as one process-wide table of texts keyed by name, filled from fixed
 * definitions that give each name its default and meaning. load lays the lines of a settings file
 * over the current values, set changes one value, and text and integer read one, each under the
 * table's single mutex. Only defined names exist: reading or setting any other throws
 * std::logic_error, and load reports it as a problem instead. resetToDefaults puts every value
 * back to its definition's default, undoing earlier loads and sets.
 */
#include "common/settings.h"

#include "common/file_cause.h"
#include "common/local_file.h"
#include "common/text.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace vd::settings {
namespace {

// Each entry is a name, its default and a description, and definitions() returns them in this
// order. A default made only of decimal digits makes the setting numeric, so load accepts only a
// non-negative integer for it; an empty or other default, such as the server host's, accepts any
// text.
constexpr std::array kDefinitions{
    Definition{"server.host", "127.0.0.1", "the operator's server: host of the TCP protocol and of the web port"},
    Definition{"server.port", "6872", "TCP port of the framed protocol"},
    Definition{"server.web_port", "6875", "web port: update page, clock page, songs, pictures, packages"},
    Definition{"net.connect_timeout_ms", "21000",
               "how long a TCP connect may block, in ms (0: as long as the system waits)"},
    Definition{"net.max_unconfirmed_bytes", "67108864",
               "a send is refused once a connection's unconfirmed bytes would pass this"},
    Definition{"net.max_frame_length", "16777216",
               "longest frame payload accepted from the server; longer closes the connection"},
    Definition{"net.max_frame_elements", "65536",
               "most elements a field-array frame from the server may hold; more closes the connection"},
    Definition{"net.server_max_queued_bytes", "16777216",
               "a server's send is refused once a connection's queued bytes would pass this"},
    Definition{"update.page_url", "http://127.0.0.1:6875/uptxt.html",
               "the update page (GBK) both programs read: latest versions and package addresses"},
    Definition{"update.fallback_page_url", "http://127.0.0.1:6875/uptxt_utf8.html",
               "the launcher's second update page (UTF-8), asked when the first gives nothing"},
    Definition{"update.player_package_sha256", "",
               "SHA-256 (hex) the player package must have to be installed; empty: not checked"},
    Definition{"update.launcher_package_sha256", "",
               "SHA-256 (hex) the launcher package must have to be installed; empty: not checked"},
    Definition{"update.package_max_bytes", "268435456",
               "largest update package downloaded; a longer one (announced or counted) is refused"},
    Definition{"update.unpacked_max_bytes", "1073741824",
               "most bytes an update package may unpack to in all; more refuses the package"},
    Definition{"update.entry_max_bytes", "536870912",
               "largest file an update package may unpack; a larger one refuses the package"},
    Definition{"update.max_entries", "10000", "most entries an update package may hold; more refuses the package"},
    Definition{"http.timeout_ms", "10000",
               "time-out of one HTTP GET of a page (update page, clock page, pictures), in ms"},
    Definition{"http.picture_max_bytes", "4194304",
               "largest album cover or avatar fetched from the server's URLs, or read from the picture cache; a "
               "larger one is not fetched, a larger cached one counts as no picture"},
    Definition{"http.page_max_bytes", "1048576",
               "largest page fetched (update page, clock page); a longer one counts as unreachable"},
    Definition{
        "http.request_max_ms", "60000",
        "longest one launcher HTTP request (the update pages) may take in all, in ms; longer counts as unreachable"},
    Definition{"online.max_page_rows", "200",
               "most song lines one catalogue page or search reply may bring; the lines after them are left out"},
    Definition{"online.end_report_wait_ms", "12000",
               "how long the orderly end waits for the online-time report (clock page, report, disconnect), in ms; "
               "then the program ends without it"},
    Definition{
        "online.cover_threads", "2",
        "threads that fetch the album chart's covers; a newer chart drops the covers an older one still waits for"},
    Definition{"files.ini_max_bytes", "16777216",
               "largest ini file (配置.ini) read; a larger one is treated as a damaged file"},
    Definition{"files.download_list_max_bytes", "268435456",
               "largest download list (Data/edown.ini) read or written; a larger one is treated as a damaged file, "
               "and a list grown past it is not written: the last one written stays"},
    Definition{"files.resume_max_bytes", "65536",
               "largest resume file (Data/<id>) of a paused download read or written; a larger one is treated as "
               "damaged, and one grown past it is not written: the last one written stays"},
    Definition{"files.playlist_max_bytes", "268435456",
               "largest playlist file (music.dll, music2.dll) read; a larger one is treated as damaged"},
    Definition{"ui.screen_width", "1280", "screen width where there is no real screen (tests, headless runs)"},
    Definition{"ui.screen_height", "800", "screen height where there is no real screen (tests, headless runs)"},
    Definition{"ui.answer_boxes", "0",
               "1: every message box is answered with its first button once shown and written to the error output "
               "(tests, headless runs)"},
    Definition{"audio.driver", "",
               "SDL audio driver (empty: SDL's choice); without a device, the silent \"dummy\" output"},
    Definition{"audio.network_timeout_ms", "5000", "time-out of a URL stream's connect, header and every read"},
    Definition{"playlist.key",
               "kq7^Zr!m2%Tb@w9#Lx4=", "key text of the playlist files \"music.dll\" and \"music2.dll\""},
    Definition{"token.key", "Vd8#qT3m!Lr6@Zx1$Wn5%Kp2",
               "default key of the stream token's byte cipher (24 single-byte characters; the server uses the same)"},
    Definition{"shop.page_10", "https://shop.example.com/vedodor/coins-10",
               "shop page of the 10-coin pack (1 yuan), opened in the browser"},
    Definition{"shop.page_100", "https://shop.example.com/vedodor/coins-100",
               "shop page of the 100-coin pack (10 yuan)"},
    Definition{"shop.page_300", "https://shop.example.com/vedodor/coins-300",
               "shop page of the 300-coin pack (30 yuan)"},
    Definition{"flash.max_rerequests", "3",
               "how often a missing FLV stream is asked for again (with \"?start=\") before it stays \"not found\""},
    Definition{"devserver.max_frame_length", "262144",
               "longest frame payload the stand-in server takes from a client; longer closes that connection"},
    Definition{"devserver.max_upload_bytes", "52428800", "largest music file the stand-in server takes in an upload"},
    Definition{"devserver.max_failed_logins", "10",
               "refused password checks (login, song deletion, upload) one account, and one address, may have within "
               "`devserver.failed_login_window_seconds`; beyond them the stand-in server refuses every password check "
               "for it, the right password too, until the window has passed"},
    Definition{"devserver.failed_login_window_seconds", "60",
               "the time over which the stand-in server counts refused password checks"},
    Definition{"devserver.max_connections_per_peer", "32",
               "connections one address may hold at once on the stand-in server's web port; more are closed at once"},
    Definition{
        "devserver.web_idle_seconds", "5",
        "how long the stand-in server's web port waits for a request (or its next part) before closing the connection"},
    Definition{"devserver.web_head_seconds", "10",
               "how long the stand-in server's web port gives a request, from its first byte, to send its whole head "
               "(request line and headers); later, the connection is closed"},
    Definition{"devserver.max_frame_connections_per_peer", "8",
               "connections one address may hold at once on the stand-in server's frame port (100 slots); more are "
               "closed at once"},
    Definition{"devserver.refuse_alternative", "0",
               "1: the stand-in server's song lines carry the alternative URL without a stream token, so its web "
               "port refuses it and players fall back to the main URL (tests of that fallback)"},
};

struct Store {
    std::mutex lock;
    // std::less<> lets text look up a string_view name without building a string.
    std::map<std::string, std::string, std::less<>> values;
    Store() { fill(); }
    // fill clears first, so after resetToDefaults nothing set or loaded remains, and every defined
    // name always has a value.
    void fill() {
        values.clear();
        for (const auto& d : kDefinitions) values.emplace(std::string(d.key), std::string(d.defaultValue));
    }
};

Store& store() {
    // Never destroyed: threads that nobody joins may still read settings while exit() runs.
    static Store& s = *new Store;
    return s;
}

// The settings file's own bound cannot be one of its settings: it is read
// before any of them is known. A fixed one, far above any file of settings lines.
constexpr std::uint64_t kMaxSettingsFileBytes = 1 << 20;

// This is a linear search over the fixed table; load and set both use it to refuse unknown names.
const Definition* definitionOf(std::string_view key) {
    for (const auto& d : kDefinitions)
        if (d.key == key) return &d;
    return nullptr;
}

bool isDefined(std::string_view key) { return definitionOf(key) != nullptr; }

// True only for plain decimal digits that fit a long long: "42" passes, while "", "-5", "+5",
// "4.2" and "7 " fail, and so does a number past the long long range, because from_chars reports
// it as out of range.
bool isCount(std::string_view text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.front() >= '0' && text.front() <= '9' && ec == std::errc() &&
           end == text.data() + text.size();
}

// A setting whose default is a number takes only a number.
bool isNumberSetting(const Definition& d) { return isCount(d.defaultValue); }

}  // namespace

std::span<const Definition> definitions() { return kDefinitions; }

std::string text(std::string_view key) {
    Store& s = store();
    std::lock_guard guard(s.lock);
    auto it = s.values.find(key);
    // Every defined name is in the map from construction on, since fill adds them all and set adds
    // only defined ones, so this throws only for a name missing from the table.
    if (it == s.values.end()) throw std::logic_error("undefined setting: " + std::string(key));
    // A copy is returned, so the value stays valid after the lock is released and another thread
    // sets it.
    return it->second;
}

// This goes through text, so an undefined name throws here too; the digits are then read by
// parseInteger.
long long integer(std::string_view key) { return parseInteger(text(key)); }

// VEDODOR_SETTINGS is used as given when set and non-empty; otherwise XDG_CONFIG_HOME, when set
// and non-empty, plus "/vedodor/settings.conf"; otherwise HOME, or "." when HOME is unset, plus
// "/.config/vedodor/settings.conf". For example, HOME=/home/u gives
// /home/u/.config/vedodor/settings.conf.
std::string filePath() {
    if (const char* explicitPath = std::getenv("VEDODOR_SETTINGS"); explicitPath && *explicitPath) return explicitPath;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/vedodor/settings.conf";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/vedodor/settings.conf";
}

// Returns the problems found, as texts for the user. Each value is stored as soon as its line is
// met, so names absent from the file keep whatever they held before, and a name given twice ends
// with its last value.
std::vector<std::string> load(const std::string& file) {
    std::vector<std::string> problems;
    LocalFile read = readLocalFile(file, kMaxSettingsFileBytes);
    // A missing file is no problem: every value stays as it was.
    if (read.status == LocalFileStatus::Missing) return problems;
    // Any other failure to read, including a file over 1,048,576 bytes or one that is not a
    // regular file, leaves every value unchanged and gives one problem.
    if (!read.read()) {
        problems.push_back("设置文件" + file + "未能读取：" + std::string(causeText(causeOf(read))) +
                           "，各项设置取默认值");
        return problems;
    }
    std::istringstream in(read.bytes);
    std::string line;
    // Lines are counted from 1 for the problem texts, with blank and comment lines included in the
    // count.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string_view t = trimBlanks(line);
        // A line that is empty or starts with # after trimBlanks is skipped; a # later in a line
        // stays part of the value.
        if (t.empty() || t.front() == '#') continue;
        // Only the first = splits the line, so a value may hold further = signs: "a=b=c" sets a to
        // "b=c".
        std::size_t eq = t.find('=');
        std::string where = file + ":" + std::to_string(number) + ": ";
        if (eq == std::string_view::npos) {
            problems.push_back(where + "此行不是“名称 = 值”的形式，已略过");
            continue;
        }
        std::string key(trimBlanks(t.substr(0, eq)));
        const Definition* definition = definitionOf(key);
        if (!definition) {
            problems.push_back(where + "没有名为" + key + "的设置，已略过");
            continue;
        }
        std::string value(trimBlanks(t.substr(eq + 1)));
        // For a numeric setting, a value that is not a plain count is replaced by the default and
        // reported rather than skipped, so such a line overrides an earlier valid line for the
        // same name.
        if (isNumberSetting(*definition) && !isCount(value)) {
            problems.push_back(where + "设置" + key + "的值“" + value + "”不是非负整数，取默认值" +
                               std::string(definition->defaultValue));
            value = definition->defaultValue;
        }
        set(key, std::move(value));
    }
    return problems;
}

void set(std::string_view key, std::string value) {
    // The name is checked against the table before locking; unlike in load, the value is stored as
    // given, with no numeric check.
    if (!isDefined(key)) throw std::logic_error("undefined setting: " + std::string(key));
    Store& s = store();
    std::lock_guard guard(s.lock);
    s.values[std::string(key)] = std::move(value);
}

void resetToDefaults() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    // Values are cleared and refilled under the lock, so a reader sees either all the old values
    // or all the defaults.
    s.fill();
}

}  // namespace vd::settings
