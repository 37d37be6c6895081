#include "player/playlist/playlist_text.h"

#include "common/text.h"

namespace vd {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string escapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
            case '%': out += "%25"; break;
            case '|': out += "%7C"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        std::string_view code = field.substr(i, 3);
        if (code == "%25") out += '%';
        else if (code == "%7C") out += '|';
        else if (code == "%0D") out += '\r';
        else if (code == "%0A") out += '\n';
        else {
            out += field[i];
            continue;
        }
        i += 2;
    }
    return out;
}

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
    for (const SongRecord& s : songs) text += joinFields({s.f2, s.f3, s.f4, s.f9, s.f0, s.f8});
    return text;
}

std::vector<SongRecord> parsePlaylistText(std::string_view text) {
    std::vector<SongRecord> songs;
    for (const std::string& line : lines(text)) {
        std::vector<std::string> f = splitText(line, "|");
        if (f.size() != 6) continue;
        SongRecord s;
        s.f3 = unescapeField(f[1]);
        s.f4 = unescapeField(f[2]);
        s.f9 = unescapeField(f[3]);
        s.f0 = unescapeField(f[4]);
        s.f8 = unescapeField(f[5]);
        songs.push_back(std::move(s));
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
