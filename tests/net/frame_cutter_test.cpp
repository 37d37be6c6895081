/*
 * Tests FrameCutter, which takes a byte stream in pieces of any size, cuts it into frames under
 * FrameLimits on payload length and element count, and delivers each frame through a callback. A
 * table of streams built with wireFrame, wireFields and header lists the frames expected and
 * whether the stream breaks. The parameterised test feeds each stream whole, cut in two at every
 * position, one byte at a time and in random chunks, and requires the same result every time. The
 * last tests follow one frame across three feeds and check the exact bytes of a header and of a
 * field-array payload.
 */
#include "net/channel/message_frame.h"

#include "tests/net/loopback_peer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using vd::net::FrameCutter;
using vd::net::FrameKind;
using vd::net::ReceivedFrame;
using vd::test::wireFields;
using vd::test::wireFrame;

// A payload of exactly 1000 bytes passes; a length of 1001 breaks the stream.
constexpr std::size_t kMax = 1000;  // maximum payload for the table's streams

// The defaulted == compares the kind, the payload and the decoded elements, so a field frame must
// match in its raw bytes as well as in its element list.
struct Delivered {
    FrameKind kind;
    std::string payload;
    std::vector<std::string> fields;
    bool operator==(const Delivered&) const = default;
};

// Lets gtest print a readable kind, size and element list when a comparison fails.
void PrintTo(const Delivered& d, std::ostream* os) {
    *os << (d.kind == FrameKind::Text ? "text" : "fields") << "[" << d.payload.size() << " bytes";
    for (const auto& f : d.fields) *os << " '" << f << "'";
    *os << "]";
}

Delivered text(std::string payload) { return {FrameKind::Text, std::move(payload), {}}; }
// The expected payload is the wireFields encoding, so a FieldArray frame is delivered with its raw
// payload as well as its elements.
Delivered fields(std::initializer_list<std::string_view> elements) {
    Delivered d{FrameKind::FieldArray, wireFields(elements), {}};
    for (auto e : elements) d.fields.emplace_back(e);
    return d;
}

std::string u32(std::uint32_t n) {
    std::string b;
    vd::net::appendU32(b, n);
    return b;
}

// Tag, reserved byte, kind byte and a four-byte length make the ten-byte header that frameHeader
// also produces. Unlike wireFrame, it can state a length that does not match what follows.
std::string header(int reserved, int kind, std::uint32_t length) {
    return std::string("QVTN") + static_cast<char>(reserved) + static_cast<char>(kind) + u32(length);
}

struct Outcome {
    std::vector<Delivered> frames;
    bool broken = false;
    // The bytes the cutter still holds after the last feed, such as a frame that has only partly
    // arrived.
    std::size_t pending = 0;
};

// Feeds the stream in the given chunk sizes; stops at a break, as the channel does.
Outcome feedInChunks(const std::string& stream, const std::vector<std::size_t>& chunks,
                     std::size_t maxElements = SIZE_MAX) {
    Outcome out;
    FrameCutter cutter;
    std::size_t at = 0;
    for (std::size_t size : chunks) {
        const vd::net::FrameLimits limits(kMax, maxElements);
        bool sound = cutter.feed(std::string_view(stream).substr(at, size), limits, [&](ReceivedFrame&& f) {
            out.frames.push_back({f.kind, f.payload, f.elements()});
        });
        at += size;
        // The first false return ends the feeding, so the rest of the stream is never seen, just
        // as the channel stops at a break.
        if (!sound) {
            out.broken = true;
            break;
        }
    }
    out.pending = cutter.pendingBytes();
    return out;
}

struct StreamCase {
    const char* name;
    std::string stream;
    std::vector<Delivered> expected;
    bool broken = false;
    std::size_t maxElements = SIZE_MAX;
};

// Kinds 0 and 2 arrive as Text and kinds 1 and 3 as FieldArray. Kinds 5 and 7, and a frame whose
// reserved byte is not zero, are skipped whole. A bad tag, a length of 0xFFFFFFFF, a length above
// kMax, or a count above maxElements breaks the stream. A field payload whose count or element
// lengths do not fit drops only that frame, so the frame after it still comes through. A partial
// frame at the end does not break the stream; its bytes stay pending.
std::vector<StreamCase> streamCases() {
    std::string unknown5 = wireFrame(5, wireFields({"文件传输", "x"}));
    // In "too many elements", the header promises kMax bytes but only the count of 3 follows, so
    // the break comes as soon as the count is read, without waiting for the rest of the frame.
    return {
        {"two frames in one receive",
         wireFrame(0, "hello") + wireFrame(1, wireFields({"ab", "cd"})),
         {text("hello"), fields({"ab", "cd"})}},
        {"kinds 0 2 1 3",
         wireFrame(0, "a") + wireFrame(2, "b") + wireFrame(1, wireFields({"c"})) + wireFrame(3, wireFields({"d", "e"})),
         {text("a"), text("b"), fields({"c"}), fields({"d", "e"})}},
        {"empty text", wireFrame(0, "") + wireFrame(0, "z"), {text(""), text("z")}},
        {"two elements of 2 and 0 bytes", wireFrame(1, wireFields({"xy", ""})), {fields({"xy", ""})}},
        {"no elements", wireFrame(1, u32(0)), {Delivered{FrameKind::FieldArray, u32(0), {}}}},
        {"bytes after the last element are ignored",
         wireFrame(1, wireFields({"a"}) + "junk"),
         {Delivered{FrameKind::FieldArray, wireFields({"a"}) + "junk", {"a"}}}},
        {"unknown kinds are skipped whole",
         unknown5 + wireFrame(7, "zzz") + header(1, 0, 2) + "qq" + wireFrame(0, "after"),
         {text("after")}},
        {"payload of exactly the maximum", wireFrame(0, std::string(kMax, 'm')), {text(std::string(kMax, 'm'))}},
        {"partial frame at the end waits", wireFrame(0, "a") + wireFrame(0, "incomplete").substr(0, 13), {text("a")}},
        {"bad tag", "QVTX" + wireFrame(0, "a").substr(4), {}, true},
        {"bad tag after a frame", wireFrame(0, "ok") + "XXXX" + std::string(6, '\0'), {text("ok")}, true},
        {"negative length", wireFrame(0, "ok") + header(0, 0, 0xFFFFFFFFu) + "abc", {text("ok")}, true},
        {"length above the maximum", header(0, 1, kMax + 1) + std::string(kMax + 1, 'x'), {}, true},
        {"unknown kind with a length above the maximum", header(0, 9, kMax + 1), {}, true},
        {"count runs past the payload", wireFrame(1, u32(3) + u32(1) + "a") + wireFrame(0, "next"), {text("next")}},
        {"negative count", wireFrame(1, u32(0xFFFFFFFFu)) + wireFrame(0, "next"), {text("next")}},
        {"huge count in a short payload", wireFrame(3, u32(0x10000000u) + u32(0)) + wireFrame(0, "n"), {text("n")}},
        {"element runs past the payload", wireFrame(1, u32(1) + u32(100) + "abc") + wireFrame(0, "n"), {text("n")}},
        {"negative element length", wireFrame(1, u32(1) + u32(0x80000000u)) + wireFrame(0, "n"), {text("n")}},
        {"field payload shorter than its count",
         wireFrame(1, "ab") + wireFrame(1, "") + wireFrame(0, "n"),
         {text("n")}},
        {"exactly the most elements",
         wireFrame(1, wireFields({"a", ""})) + wireFrame(0, "n"),
         {fields({"a", ""}), text("n")},
         false,
         2},
        {"more elements than the most",
         wireFrame(1, wireFields({"a"})) + wireFrame(3, wireFields({"a", "", ""})),
         {fields({"a"})},
         true,
         2},
        {"too many elements break before the rest of the frame", header(0, 1, kMax) + u32(3), {}, true, 2},
        {"a negative count is no count above the most",
         wireFrame(1, u32(0x80000000u)) + wireFrame(0, "n"),
         {text("n")},
         false,
         2},
    };
}

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class FrameStreams : public ::testing::TestWithParam<StreamCase> {};

// Every way of cutting the stream must give the same frames and the same break as feeding it
// whole. Pending bytes are compared for two-piece cuts only.
TEST_P(FrameStreams, DeliverTheSameFramesHoweverTheStreamIsCut) {
    const StreamCase& c = GetParam();
    const std::string& s = c.stream;

    Outcome whole = feedInChunks(s, {s.size()}, c.maxElements);
    EXPECT_EQ(whole.frames, c.expected);
    EXPECT_EQ(whole.broken, c.broken);
    if (whole.broken) {
        EXPECT_EQ(whole.pending, 0u) << "a broken stream keeps nothing";
    }

    // The cut runs from 1 to size minus 1, so neither piece is empty; a 20-byte stream is tried at
    // 19 cuts.
    for (std::size_t cut = 1; cut < s.size(); ++cut) {
        Outcome two = feedInChunks(s, {cut, s.size() - cut}, c.maxElements);
        ASSERT_EQ(two.frames, c.expected) << "cut at " << cut;
        ASSERT_EQ(two.broken, c.broken) << "cut at " << cut;
        ASSERT_EQ(two.pending, whole.pending) << "cut at " << cut;
    }

    std::vector<std::size_t> bytewise(s.size(), 1);
    Outcome single = feedInChunks(s, bytewise, c.maxElements);
    EXPECT_EQ(single.frames, c.expected);
    EXPECT_EQ(single.broken, c.broken);

    // A fixed seed makes the random cuts repeat from run to run, so a failing round can be
    // reproduced.
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::size_t> chunks;
        for (std::size_t left = s.size(); left > 0;) {
            // Chunks are 1 to 23 bytes, and the last one is clipped to what is left.
            std::size_t n = std::min<std::size_t>(left, 1 + random() % 23);
            chunks.push_back(n);
            left -= n;
        }
        Outcome random_cut = feedInChunks(s, chunks, c.maxElements);
        ASSERT_EQ(random_cut.frames, c.expected) << "round " << round;
        ASSERT_EQ(random_cut.broken, c.broken) << "round " << round;
    }
}

// Any character that is not alphanumeric becomes an underscore in the test name, so "kinds 0 2 1
// 3" becomes kinds_0_2_1_3.
INSTANTIATE_TEST_SUITE_P(Table, FrameStreams, ::testing::ValuesIn(streamCases()), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The frame is 10 header bytes plus 21 payload bytes. The first feed stops at byte 7 inside the
// header, the second brings 17 bytes in all without completing the frame, and the third brings the
// last 14.
TEST(FrameCutter, WaitsForTheRestOfAFrameAcrossReceives) {
    std::string frame = wireFrame(0, "across three receives");
    std::vector<Delivered> got;
    FrameCutter cutter;
    auto deliver = [&](ReceivedFrame&& f) { got.push_back({f.kind, f.payload, f.elements()}); };
    // kMax alone is passed as the limits here.
    EXPECT_TRUE(cutter.feed(frame.substr(0, 7), kMax, deliver));  // ends inside the header
    EXPECT_TRUE(cutter.feed(frame.substr(7, 10), kMax, deliver));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(cutter.pendingBytes(), 17u);
    EXPECT_TRUE(cutter.feed(frame.substr(17), kMax, deliver));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "across three receives");
    EXPECT_EQ(cutter.pendingBytes(), 0u);
}

TEST(FrameBuilding, HeaderAndFieldArrayBytes) {
    EXPECT_EQ(vd::net::frameHeader(FrameKind::Text, 0), std::string("QVTN\0\0\0\0\0\0", 10));
    // The length is written low byte first: 0x01020304 becomes 04 03 02 01, after kind byte 5.
    EXPECT_EQ(vd::net::frameHeader(FrameKind::FileChunk, 0x01020304), std::string("QVTN\0\x05\x04\x03\x02\x01", 10));
    auto payload = vd::net::fieldArrayPayload({"ab", ""});
    ASSERT_TRUE(payload);
    // A count of 2, then for each element its four-byte length and its bytes: 4 + (4 + 2) + (4 +
    // 0) = 14.
    EXPECT_EQ(*payload, std::string("\x02\0\0\0\x02\0\0\0ab\0\0\0\0", 14));
    EXPECT_EQ(vd::net::decodeFieldArray(*payload), (std::vector<std::string>{"ab", ""}));
}

}  // namespace
