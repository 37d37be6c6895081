// Frames on the server's TCP port: "QVTN", a reserved 0 byte, the kind byte, the
// payload length (32-bit little-endian), then the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::net {

constexpr std::string_view kFrameTag = "QVTN";
constexpr std::size_t kFrameHeaderSize = 10;
// Frames go to the transport in pieces of at most this many bytes.
constexpr std::size_t kFramePieceSize = 40960;

enum class FrameKind : std::uint8_t {
    Text = 0,
    FieldArray = 1,
    FileChunk = 5,  // laid out as a field array; only ever sent
};

void appendU32(std::string& out, std::uint32_t value);
std::uint32_t readU32(const char* bytes);

// Header for a payload of the given length.
std::string frameHeader(FrameKind kind, std::uint32_t payloadLength);

// Count, then length and bytes of each element. Empty when an element or the
// whole payload is too long for its 32-bit length field.
std::optional<std::string> fieldArrayPayload(const std::vector<std::string>& elements);

// Where each element of a field-array payload starts (its length is the 4 bytes
// before): empty when the count or an element length runs past the payload.
// Checked before anything is allocated, and 4 bytes per element, no more than
// the element's own length field; bytes after the last element are ignored.
std::optional<std::vector<std::uint32_t>> fieldStarts(std::string_view payload);

// The elements of a field-array payload as byte sets; empty as for fieldStarts.
std::optional<std::vector<std::string>> decodeFieldArray(std::string_view payload);

// The elements of a field-array frame, kept inside the frame's own payload.
class FieldArray {
public:
    FieldArray() = default;  // no elements
    // starts as fieldStarts gave them for the payload.
    FieldArray(std::shared_ptr<const std::string> payload, std::vector<std::uint32_t> starts)
        : payload_(std::move(payload)), starts_(std::move(starts)) {}
    // One empty element: what a session holds before its first field array.
    static FieldArray oneEmptyElement();

    std::size_t size() const { return starts_.size(); }
    std::string_view operator[](std::size_t i) const;
    std::vector<std::string> toVector() const;

private:
    std::shared_ptr<const std::string> payload_;
    std::vector<std::uint32_t> starts_;
};

struct ReceivedFrame {
    FrameKind kind = FrameKind::Text;  // Text or FieldArray
    std::string payload;
    std::vector<std::uint32_t> elementStarts;  // FieldArray only, as fieldStarts gives them

    std::vector<std::string> elements() const;
};

// What a frame from the peer may cost: the longest payload, and the most
// elements of a field array (an element costs 4 bytes on the wire, so its count
// alone does not bound the work a frame makes).
struct FrameLimits {
    FrameLimits(std::size_t maxLength, std::size_t maxElements = SIZE_MAX)  // a length alone: any number of elements
        : maxLength(maxLength), maxElements(maxElements) {}
    std::size_t maxLength;
    std::size_t maxElements;
};

// Cuts a received byte stream back into frames. Kinds 0 and 2 are text frames,
// 1 and 3 field arrays; a frame of any other kind is skipped whole. A wrong tag,
// a length that is negative or above the maximum, or a field array counting
// more elements than the maximum, breaks the stream: the caller closes the
// connection. A field array whose contents contradict themselves is dropped, and
// cutting goes on behind it. The frames delivered do not depend on how the
// stream was split into receives.
class FrameCutter {
public:
    using Deliver = std::function<void(ReceivedFrame&&)>;

    // Hands each complete frame to deliver, in order; the next one is cut only
    // after deliver has returned. Returns false when the stream is broken, and
    // then drops everything pending.
    bool feed(std::string_view received, const FrameLimits& limits, const Deliver& deliver);

    void clear();
    // Bytes held for a frame not yet complete.
    std::size_t pendingBytes() const { return header_.size() + payload_.size() + skipped_; }

private:
    enum class Reading { Text, FieldArray, Skipped };

    std::string header_;   // up to 10 bytes of the header being read
    std::string payload_;  // payload bytes read so far
    std::size_t length_ = 0;
    std::size_t skipped_ = 0;  // bytes of an unknown kind passed over so far
    Reading reading_ = Reading::Text;
    bool countChecked_ = false;  // the field array's element count was held against the maximum
};

}  // namespace vd::net
