/*
 * Encodes and decodes the frame format: little-endian 32-bit numbers, the 10-byte header, and
 * field-array payloads made of a count followed by length-prefixed elements. fieldStarts validates
 * a whole payload before any element is copied, and FieldArray and ReceivedFrame then read
 * elements by offsets into the kept payload. FrameCutter is a resumable state machine: header_
 * gathers header bytes across receives, then payload bytes are appended or, for unknown kinds,
 * only counted, and each complete frame is delivered before the next is cut.
 */
#include "net/channel/message_frame.h"

#include <algorithm>
#include <cstring>

namespace vd::net {

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void appendU32(std::string& out, std::uint32_t value) {
    char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                     static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

std::uint32_t readU32(const char* bytes) {
    // Reading through unsigned char keeps bytes above 0x7F from being sign-extended into the
    // higher bits.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Tag (4 bytes), a zero byte, the kind byte and the 4-byte length give the 10 bytes of
// kFrameHeaderSize.
std::string frameHeader(FrameKind kind, std::uint32_t payloadLength) {
    std::string header(kFrameTag);
    header.push_back('\0');
    header.push_back(static_cast<char>(kind));
    appendU32(header, payloadLength);
    return header;
}

std::optional<std::string> fieldArrayPayload(const std::vector<std::string>& elements) {
    if (elements.size() > UINT32_MAX) return std::nullopt;
    // total starts at 4 for the count, and each element adds its 4-byte length field; each sum is
    // rejected before it could pass UINT32_MAX. Example: elements "ab" and "" give 4 + 6 + 4 = 14
    // bytes.
    std::size_t total = 4;
    for (const std::string& e : elements) {
        if (e.size() > UINT32_MAX - 4 || total > UINT32_MAX - 4 - e.size()) return std::nullopt;
        total += 4 + e.size();
    }
    std::string payload;
    payload.reserve(total);
    appendU32(payload, static_cast<std::uint32_t>(elements.size()));
    for (const std::string& e : elements) {
        appendU32(payload, static_cast<std::uint32_t>(e.size()));
        payload += e;
    }
    return payload;
}

std::optional<std::vector<std::uint32_t>> fieldStarts(std::string_view payload) {
    if (payload.size() < 4) return std::nullopt;
    // Counts and lengths are read as signed 32-bit values, as the peer's own side reads them.
    const auto count = static_cast<std::int32_t>(readU32(payload.data()));
    // Each element needs at least its 4-byte length field, so a count above (size - 4) / 4 cannot
    // fit; this also bounds the reserve below. Example: a 12-byte payload allows at most 2
    // elements.
    if (count < 0 || static_cast<std::size_t>(count) > (payload.size() - 4) / 4) return std::nullopt;
    std::size_t at = 4;
    for (std::int32_t i = 0; i < count; ++i) {  // checked whole before allocating
        // at never passes the payload size, because each length was held against the bytes that
        // remain, so this subtraction cannot wrap.
        if (payload.size() - at < 4) return std::nullopt;
        const auto length = static_cast<std::int32_t>(readU32(payload.data() + at));
        at += 4;
        if (length < 0 || static_cast<std::size_t>(length) > payload.size() - at) return std::nullopt;
        at += static_cast<std::size_t>(length);
    }
    std::vector<std::uint32_t> starts;
    starts.reserve(static_cast<std::size_t>(count));
    at = 4;
    for (std::int32_t i = 0; i < count; ++i) {
        // The start is the byte after the length field. The first pass proved every length fits,
        // so this pass needs no checks. Example: count 2 with lengths 2 and 0 gives starts 8 and
        // 14.
        starts.push_back(static_cast<std::uint32_t>(at + 4));
        at += 4 + readU32(payload.data() + at);
    }
    return starts;
}

namespace {

std::string_view elementAt(std::string_view payload, std::uint32_t start) {
    return payload.substr(start, readU32(payload.data() + start - 4));
}

std::vector<std::string> elementsOf(std::string_view payload, const std::vector<std::uint32_t>& starts) {
    std::vector<std::string> elements;
    elements.reserve(starts.size());
    for (std::uint32_t start : starts) elements.emplace_back(elementAt(payload, start));
    return elements;
}

}  // namespace

std::optional<std::vector<std::string>> decodeFieldArray(std::string_view payload) {
    std::optional<std::vector<std::uint32_t>> starts = fieldStarts(payload);
    if (!starts) return std::nullopt;
    return elementsOf(payload, *starts);
}

FieldArray FieldArray::oneEmptyElement() {
    // Count 1, then one length of 0: the single element starts at 8 and is empty.
    return FieldArray(std::make_shared<const std::string>(std::string("\x01\0\0\0\0\0\0\0", 8)), {8});
}

// at() throws std::out_of_range for an index past the last element.
std::string_view FieldArray::operator[](std::size_t i) const { return elementAt(*payload_, starts_.at(i)); }

std::vector<std::string> FieldArray::toVector() const {
    // A default FieldArray has no payload and gives an empty vector.
    return payload_ ? elementsOf(*payload_, starts_) : std::vector<std::string>{};
}

std::vector<std::string> ReceivedFrame::elements() const { return elementsOf(payload, elementStarts); }

void FrameCutter::clear() {
    header_.clear();
    payload_.clear();
    // Asks for the memory of a large pending payload to be given back, not just emptied.
    payload_.shrink_to_fit();
    length_ = 0;
    skipped_ = 0;
    countChecked_ = false;
}

bool FrameCutter::feed(std::string_view received, const FrameLimits& limits, const Deliver& deliver) {
    auto broken = [&] {
        clear();
        return false;
    };
    for (;;) {
        // Fewer than 10 header bytes means a new frame's header is still being gathered; otherwise
        // the loop resumes a payload begun in an earlier feed.
        if (header_.size() < kFrameHeaderSize) {
            if (received.empty()) return true;
            std::size_t take = std::min(kFrameHeaderSize - header_.size(), received.size());
            header_.append(received.substr(0, take));
            received.remove_prefix(take);
            // Checked as soon as the tag is there, wherever the receive was cut.
            if (header_.size() >= kFrameTag.size() && std::string_view(header_).substr(0, 4) != kFrameTag)
                return broken();
            if (header_.size() < kFrameHeaderSize) return true;

            // The length sits at offset 6. Read as signed, any value of 2^31 or more comes out
            // negative and breaks the stream.
            const auto length = static_cast<std::int32_t>(readU32(header_.data() + 6));
            if (length < 0 || static_cast<std::size_t>(length) > limits.maxLength) return broken();
            length_ = static_cast<std::size_t>(length);
            const auto reserved = static_cast<unsigned char>(header_[4]);
            const auto kind = static_cast<unsigned char>(header_[5]);
            // A nonzero reserved byte also makes the frame skipped rather than broken.
            if (reserved == 0 && (kind == 0 || kind == 2)) reading_ = Reading::Text;
            else if (reserved == 0 && (kind == 1 || kind == 3)) reading_ = Reading::FieldArray;
            else reading_ = Reading::Skipped;
            payload_.clear();
            skipped_ = 0;
            countChecked_ = false;
            // Reserved only after the length passed limits.maxLength, so a peer's header cannot
            // make it allocate more than the maximum.
            if (reading_ != Reading::Skipped) payload_.reserve(length_);
        }

        // Example: a 100-byte frame whose payload arrives as 60 and then 50 bytes: the first feed
        // takes 60 and returns true; the second takes 40, finishes the frame, and loops with 10
        // bytes left for the next header.
        std::size_t have = reading_ == Reading::Skipped ? skipped_ : payload_.size();
        std::size_t take = std::min(length_ - have, received.size());
        if (reading_ == Reading::Skipped) skipped_ += take;
        else payload_.append(received.substr(0, take));
        received.remove_prefix(take);
        // Held against the maximum as soon as it is in, before the rest of the frame.
        if (reading_ == Reading::FieldArray && !countChecked_ && payload_.size() >= 4) {
            countChecked_ = true;
            const auto count = static_cast<std::int32_t>(readU32(payload_.data()));
            // A count of 0 or a negative one passes here; fieldStarts rejects a negative count
            // once the frame is whole.
            if (count > 0 && static_cast<std::size_t>(count) > limits.maxElements) return broken();
        }
        if (have + take < length_) return true;

        // One whole frame.
        Reading finished = reading_;
        // Clearing header_ makes the next round read a new header.
        header_.clear();
        skipped_ = 0;
        if (finished == Reading::Skipped) continue;
        ReceivedFrame frame;
        frame.payload = std::move(payload_);
        // A moved-from string is valid but its contents are unspecified, so it is set empty before
        // the next frame appends to it.
        payload_ = std::string();
        if (finished == Reading::FieldArray) {
            auto starts = fieldStarts(frame.payload);
            if (!starts) continue;  // its length was sound, so the stream still is
            frame.kind = FrameKind::FieldArray;
            frame.elementStarts = std::move(*starts);
        }
        deliver(std::move(frame));
    }
}

}  // namespace vd::net
