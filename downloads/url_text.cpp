/*
 * Checks the URL and file name typed into the download dialog, and derives a file name from a URL.
 * Names are percent-decoded, bytes are read as UTF-8 or else GBK, and the result is cut to a byte
 * budget counted as GBK. Every text must also have a GBK form, because the list file stores it
 * that way.
 */
#include "downloads/url_text.h"

#include "common/gbk.h"
#include "common/text.h"

#include <optional>
#include <vector>

namespace vd::downloads {
namespace {

std::string readDecoded(const std::string& bytes) {
    // Valid UTF-8 is kept as it is. Otherwise a strict GBK reading is tried, and a lossy one is
    // the last resort.
    if (isUtf8(bytes)) return bytes;
    if (auto text = gbk::toUtf8(bytes)) return *text;
    return gbk::toUtf8Lossy(bytes);
}

// How many bytes a character takes in GBK; its UTF-8 length when it has no GBK form.
std::size_t gbkWidth(std::string_view character) {
    auto width = gbk::byteLength(character);
    return width ? *width : character.size();
}

// The characters of `text` whose GBK bytes fit into `limit`, from the front or the back.
std::string fitting(std::string_view text, std::size_t limit, bool fromBack) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n = utf8SequenceLength(text, at);
        // A byte that starts no valid sequence is taken alone, so the loop always advances.
        if (n == 0) n = 1;
        characters.push_back(text.substr(at, n));
        at += n;
    }
    std::size_t used = 0, taken = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        std::string_view c = characters[fromBack ? characters.size() - 1 - i : i];
        // Taking stops at the first character that does not fit, so the result is one unbroken run
        // from the chosen end. With limit 4 from the back, "a中中" (widths 1, 2, 2) keeps "中中".
        if (used + gbkWidth(c) > limit) break;
        used += gbkWidth(c);
        ++taken;
    }
    std::string out;
    // Characters are joined in their original order, even when counted from the back.
    std::size_t first = fromBack ? characters.size() - taken : 0;
    for (std::size_t i = first; i < first + taken; ++i) out += characters[i];
    return out;
}

bool hasControlByte(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

std::string urlVerdict(const std::string& url) {
    if (url.empty()) return "请输入URL地址！";
    bool scheme = url.starts_with("ftp://") || url.starts_with("http://") || url.starts_with("https://");
    // The list file keeps the URL as one GBK line.
    if (!scheme || hasControlByte(url) || !gbk::fromUtf8(url)) return "错误URL地址！";
    return {};
}

std::string fileNameVerdict(const std::string& name) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (trimmed.empty()) return "请输入文件名称！";
    // These tests use the untrimmed name; spaces are trimmed only to spot an empty name.
    if (name == "." || name == ".." || name.find('/') != std::string::npos || hasControlByte(name) ||
        !gbk::fromUtf8(name))
        return "非法文件名称！";
    return {};
}

std::string urlDecode(std::string_view text) {
    std::string out;
    std::string run;  // decoded bytes not yet read as text
    auto flush = [&] {
        out += readDecoded(run);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must be present: "%4" at the end stays literal text.
        if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            run += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
            continue;
        }
        // Each literal character closes the current byte run, so "%E4%B8%AD" is read as one
        // three-byte run and gives 中.
        flush();
        out += c == '+' ? ' ' : c;
    }
    flush();
    // The 255-byte cut is counted as GBK and never splits a character.
    return fitting(out, 255, false);
}

std::string fileNameFromUrl(const std::string& url, const std::string& title, const std::string& token) {
    std::string s = getTextAfterLast(url, "/");
    // With a title, the name is the title plus at most four GBK bytes from the end of the part
    // before the last "&". So "v.mp4&id=3" adds ".mp4".
    if (!title.empty()) s = title + fitting(textBeforeLast(s, "&"), 4, true);
    if (s.empty()) return "index.html";
    if (!token.empty())
        for (std::size_t at; (at = s.find(token)) != std::string::npos;) s.erase(at, token.size());
    return urlDecode(s);
}

}  // namespace vd::downloads
