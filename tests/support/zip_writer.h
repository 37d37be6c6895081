// Zip archives made byte by byte for tests, so that a test can store exactly the
// names, flags and kinds it means: GBK names without the UTF-8 flag, "../"
// names, absolute names, links. Entries are stored uncompressed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vd::test {

struct ZipItem {
    std::string name;  // the stored bytes of the name
    std::string data;  // a link's target for a link
    bool utf8Flag = true;
    // The Unix mode stored in the external attributes; none: a DOS entry without one.
    std::optional<std::uint32_t> unixMode = 0100644;
};

inline ZipItem zipFolder(std::string name) { return {std::move(name), {}, true, 040755}; }
inline ZipItem zipLink(std::string name, std::string target) {
    return {std::move(name), std::move(target), true, 0120777};
}
inline ZipItem zipProgram(std::string name, std::string data) {
    return {std::move(name), std::move(data), true, 0100755};
}

inline std::uint32_t zipCrc32(const std::string& data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline std::string zipBytes(const std::vector<ZipItem>& items) {
    auto put16 = [](std::string& out, std::uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& out, std::uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    std::string body, central;
    for (const ZipItem& item : items) {
        const std::uint32_t offset = static_cast<std::uint32_t>(body.size());
        const std::uint32_t crc = zipCrc32(item.data);
        const auto size = static_cast<std::uint32_t>(item.data.size());
        const std::uint32_t flags = item.utf8Flag ? 0x800 : 0;
        put32(body, 0x04034b50);
        for (std::uint32_t v : {20u, flags, 0u, 0u, 0u}) put16(body, v);
        for (std::uint32_t v : {crc, size, size}) put32(body, v);
        put16(body, static_cast<std::uint32_t>(item.name.size()));
        put16(body, 0);
        body += item.name + item.data;

        put32(central, 0x02014b50);
        put16(central, item.unixMode ? (3u << 8) | 20u : 20u);
        for (std::uint32_t v : {20u, flags, 0u, 0u, 0u}) put16(central, v);
        for (std::uint32_t v : {crc, size, size}) put32(central, v);
        put16(central, static_cast<std::uint32_t>(item.name.size()));
        for (std::uint32_t v : {0u, 0u, 0u, 0u}) put16(central, v);
        put32(central, item.unixMode ? *item.unixMode << 16 : 0u);
        put32(central, offset);
        central += item.name;
    }
    std::string end;
    put32(end, 0x06054b50);
    for (std::uint32_t v : {0u, 0u}) put16(end, v);
    for (int i = 0; i < 2; ++i) put16(end, static_cast<std::uint32_t>(items.size()));
    put32(end, static_cast<std::uint32_t>(central.size()));
    put32(end, static_cast<std::uint32_t>(body.size()));
    put16(end, 0);
    return body + central + end;
}

inline void writeZip(const std::string& file, const std::vector<ZipItem>& items) { writeAll(file, zipBytes(items)); }

}  // namespace vd::test
