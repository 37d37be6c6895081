#include "player/playlist/playlist_text.h"

#include "common/gbk.h"
#include "common/text.h"

#include <array>

namespace vd {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void percent(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// A character the files cannot carry in GBK (and any byte that is no UTF-8) is
// written as its bytes in %XX form, like "|" and "%"; older files hold no such
// escape, since every "%" in them is written "%25".
std::string escapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    bool fitsGbk = gbk::fromUtf8(field).has_value();
    for (std::size_t i = 0; i < field.size();) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == '%' || c == '|' || c == '\r' || c == '\n') {
            percent(out, c);
            ++i;
            continue;
        }
        std::size_t n = utf8SequenceLength(field, i);
        std::string_view character = field.substr(i, n == 0 ? 1 : n);
        if (n == 1 || (n > 1 && (fitsGbk || gbk::fromUtf8(character)))) {
            out += character;
        } else {
            for (char byte : character) percent(out, static_cast<unsigned char>(byte));
        }
        i += character.size();
    }
    return out;
}

std::string unescapeField(std::string_view field) { return percentDecode(field); }

// The lines of a text; the CR LF after the last line makes no empty line.
std::vector<std::string> lines(std::string_view text) {
    if (text.empty()) return {};
    std::vector<std::string> parts = splitText(text, kLineEnd);
    if (parts.back().empty()) parts.pop_back();
    return parts;
}

std::string joinFields(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view f : fields) {
        if (!first) line += '|';
        line += escapeField(f);
        first = false;
    }
    return line + std::string(kLineEnd);
}

}  // namespace

std::string formatPlaylistText(const std::vector<SongRecord>& songs) {
    std::string text;
    for (const SongRecord& s : songs)
        text += joinFields({s.listNumber(), s.title(), s.duration(), s.altUrl(), s.id(), s.url()});
    return text;
}

std::vector<SongRecord> parsePlaylistText(std::string_view text) {
    std::vector<SongRecord> songs;
    // One allocation for the whole list, and each line read in place: a long
    // list is taken apart without moving its records or copying its lines.
    std::size_t lineCount = 1;
    for (std::size_t at = text.find(kLineEnd); at != std::string_view::npos; at = text.find(kLineEnd, at + 1))
        ++lineCount;
    songs.reserve(lineCount);
    std::array<std::string_view, 6> f;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find(kLineEnd, from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + kLineEnd.size();
        std::size_t count = 0;
        for (std::size_t at = 0;; ++count) {
            std::size_t bar = line.find('|', at);
            if (count < f.size()) f[count] = line.substr(at, bar == std::string_view::npos ? bar : bar - at);
            if (bar == std::string_view::npos) break;
            at = bar + 1;
        }
        if (count + 1 != f.size()) continue;
        SongRecord& s = songs.emplace_back();
        s.title() = unescapeField(f[1]);
        s.duration() = unescapeField(f[2]);
        s.altUrl() = unescapeField(f[3]);
        s.id() = unescapeField(f[4]);
        s.url() = unescapeField(f[5]);
    }
    return songs;
}

std::string formatAlbumsText(const std::vector<CollectedAlbum>& albums) {
    std::string text;
    for (const CollectedAlbum& a : albums) text += joinFields({std::to_string(a.id), a.name});
    return text;
}

std::vector<CollectedAlbum> parseAlbumsText(std::string_view text) {
    std::vector<CollectedAlbum> albums;
    for (const std::string& line : lines(text)) {
        std::vector<std::string> f = splitText(line, "|");
        if (f.size() != 2) continue;
        albums.push_back({static_cast<std::int32_t>(parseInteger(f[0])), unescapeField(f[1])});
    }
    return albums;
}

}  // namespace vd
