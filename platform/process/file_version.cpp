#include "platform/process/file_version.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::process {
namespace {

constexpr std::size_t kMaxVersionLength = 64;

// The marker's opening bytes, kept scrambled and unscrambled at run time with
// a key the compiler cannot see: a plain copy in this program's own bytes
// would read as a marker without a version.
constexpr unsigned char kScrambledOpening[] = {
    0x2b, 0x7c, 0x6f, 0x6e, 0x65, 0x6e, 0x65, 0x78, 0x07, 0x6c, 0x63,
    0x66, 0x6f, 0x07, 0x7c, 0x6f, 0x78, 0x79, 0x63, 0x65, 0x64, 0x71,
};
volatile unsigned char scrambleKey = 0x2a;

std::string opening() {
    std::string text(sizeof kScrambledOpening, '\0');
    const unsigned char key = scrambleKey;
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(kScrambledOpening[i] ^ key);
    return text;
}

bool isVersionByte(char c) { return c >= 0x21 && c <= 0x7e && c != ']'; }

// The version after an opening at `from`; empty when no well-formed one follows.
std::string versionAt(std::string_view bytes, std::size_t from) {
    std::size_t end = from;
    while (end < bytes.size() && end - from <= kMaxVersionLength && isVersionByte(bytes[end])) ++end;
    if (end == from || end >= bytes.size() || bytes[end] != ']' || end - from > kMaxVersionLength) return {};
    return std::string(bytes.substr(from, end - from));
}

std::string findVersion(std::string_view bytes) {
    const std::string open = opening();
    auto searcher = std::boyer_moore_horspool_searcher(open.begin(), open.end());
    for (auto at = bytes.begin();;) {
        at = std::search(at, bytes.end(), searcher);
        if (at == bytes.end()) return {};
        std::size_t after = static_cast<std::size_t>(at - bytes.begin()) + open.size();
        if (std::string version = versionAt(bytes, after); !version.empty()) return version;
        ++at;
    }
}

}  // namespace

std::string fileVersion(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return {};
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return {};
    std::string version = findVersion(std::string_view(static_cast<const char*>(mapped), size));
    ::munmap(mapped, size);
    return version;
}

std::string versionMarker(std::string_view version) { return opening() + std::string(version) + "]"; }

}  // namespace vd::process
