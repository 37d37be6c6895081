/*
 * Converts text between UTF-8 and CP936 with iconv, through one converter per thread for each
 * direction. Each run resets the shift state and drains its input through a 1024-byte buffer. The
 * strict functions give nothing at the first bad byte. toUtf8Lossy instead keeps what converted,
 * puts U+FFFD for the bad byte and runs again on the rest.
 */
#include "common/gbk.h"

#include <cerrno>
#include <iconv.h>

namespace vd::gbk {
namespace {

// iconv descriptors carry shift state and are not thread safe: one per thread and direction.
class Converter {
public:
    // A failed iconv_open leaves cd_ as (iconv_t)-1. run and the destructor both check for it.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can. Returns false at the first byte it cannot
    // convert, leaving `consumed` at that byte.
    bool run(std::string_view in, std::string& out, std::size_t& consumed) {
        consumed = 0;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        // Resetting clears any state left by an earlier call that stopped partway.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // errno is saved at once, because the append below may change it.
            int err = errno;
            // Output converted before a failure is kept; toUtf8Lossy relies on this.
            out.append(buffer, dst - buffer);
            consumed = in.size() - srcLeft;
            // E2BIG only means the buffer filled, so the loop goes round with an empty buffer. Any
            // other error, such as an illegal or truncated sequence, stops the run.
            if (rc == static_cast<std::size_t>(-1) && err != E2BIG) return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

Converter& encoder() {
    // thread_local gives each thread its own descriptor, so no lock is needed.
    thread_local Converter c("CP936", "UTF-8");
    return c;
}

Converter& decoder() {
    thread_local Converter c("UTF-8", "CP936");
    return c;
}

}  // namespace

std::optional<std::string> fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t consumed = 0;
    if (!encoder().run(utf8, out, consumed)) return std::nullopt;
    return out;
}

std::optional<std::string> toUtf8(std::string_view gbk) {
    std::string out;
    // The reserve is a guess: a two-byte GBK character usually takes three bytes in UTF-8.
    out.reserve(gbk.size() * 3 / 2);
    std::size_t consumed = 0;
    if (!decoder().run(gbk, out, consumed)) return std::nullopt;
    return out;
}

std::string toUtf8Lossy(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    while (!gbk.empty()) {
        std::size_t consumed = 0;
        // Each failed run has already appended the good prefix. For example, with input "ab?cd"
        // where "?" is bad, the first run appends "ab" with consumed 2. The bad byte is replaced
        // and skipped, and the next run converts "cd".
        if (decoder().run(gbk, out, consumed)) break;
        out += "\xEF\xBF\xBD";
        gbk.remove_prefix(consumed + 1);
    }
    return out;
}

std::optional<std::size_t> byteLength(std::string_view utf8) {
    auto bytes = fromUtf8(utf8);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

}  // namespace vd::gbk
