/*
 * Checks names and paths that come from clients: a plain-name test, a containment test against a
 * folder after links and dots are resolved, and fixed lists of audio and picture extensions.
 * audioExtension applies the plain-name test first; pictureExtension takes a bare extension and
 * only lowercases and matches it. Lowercasing touches ASCII letters alone, so GBK bytes pass
 * through unchanged.
 */
#include "devserver/protocol/file_names.h"

#include <algorithm>
#include <array>

namespace vd::devserver {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

bool isPlainFileName(std::string_view name) {
    // The leading-dot test also rules out "." and "..".
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

bool staysInside(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    std::error_code failed;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, failed);
    if (failed) return false;
    const std::filesystem::path full = std::filesystem::weakly_canonical(candidate, failed);
    if (failed) return false;
    auto r = root.begin();
    auto f = full.begin();
    // Paths are compared component by component, so root /srv/a does not contain /srv/ab/x: "ab"
    // differs from "a", though a string prefix test would pass it.
    for (; r != root.end(); ++r, ++f)
        if (f == full.end() || *r != *f) return false;
    return f != full.end();  // the folder itself is not a file inside it
}

std::optional<std::string> audioExtension(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kAudio{"mp3", "mp4", "m4a", "flv", "wma", "acc",
                                                             "ac3", "ogg", "mp2", "mp1", "wav", "aiff"};
    if (!isPlainFileName(name)) return std::nullopt;
    // Only the last extension counts: "song.mp3.wav" gives ".wav"; a trailing dot leaves an empty
    // extension that matches nothing.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string ext = lower(name.substr(dot + 1));
    if (std::find(kAudio.begin(), kAudio.end(), ext) == kAudio.end()) return std::nullopt;
    return "." + ext;
}

std::optional<std::string> pictureExtension(std::string_view extension) {
    static constexpr std::array<std::string_view, 5> kPictures{"jpg", "jpeg", "gif", "png", "bmp"};
    std::string ext = lower(extension);
    if (std::find(kPictures.begin(), kPictures.end(), ext) == kPictures.end()) return std::nullopt;
    return ext;
}

}  // namespace vd::devserver
