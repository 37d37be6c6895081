/*
 * Tests MessageChannel against a LoopbackPeer, a listening socket written with plain POSIX calls.
 * The peer writes hand-built frames with wireFrame and wireFields and reads what the channel sends
 * with readWireFrame; each frame is a 10-byte header followed by the payload. Callbacks land in
 * callbackLog on the channel's worker thread, so tests wait on the log and on noWorkersLeft()
 * before they count events. The NetTest fixture brings the module up and restores the default
 * settings afterwards, so a test may lower limits such as net.max_frame_elements for itself.
 */
#include "net/channel/message_channel.h"

#include "common/gbk.h"
#include "tests/net/loopback_peer.h"
#include "tests/net/net_fixture.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <random>
#include <thread>

namespace vd::test {
namespace {

using namespace vd::net;

void onFields(int value, int param, const FieldArray& fields) {
    callbackLog().add({CallbackEvent::Fields, value, param, {}, fields.toVector()});
}

class MessageChannelTest : public NetTest {
protected:
    // echo: the text handler sends each text back on its own channel, as a handler may.
    int connect(MessageChannel& channel, LoopbackPeer& peer, int param = 1, bool echo = false) {
        TextCallback texts = recordText;
        if (echo)
            texts = [&channel](int value, int param, std::string_view payload) {
                recordText(value, param, payload);
                int queued = 0;
                channel.sendText(payload, queued);
            };
        // Indices start at 1, so a positive value means the connect succeeded; connect can return
        // before the peer accepts, because the backlog already holds the connection.
        int index = channel.connect("127.0.0.1", peer.port(), recordClose, texts, onFields, param);
        EXPECT_GT(index, 0);
        EXPECT_TRUE(peer.accept());
        return index;
    }

    // Once every worker has ended, no more callbacks can arrive, so counts taken afterwards are
    // final.
    bool noWorkersLeft() {
        return waitUntil([] { return runningConnectionWorkers() == 0; });
    }
};

TEST_F(MessageChannelTest, DeliversTextAndFieldFramesInOrderOnTheWorker) {
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer, 1, true);
    // While the channel owns its session this returns 1, and the value is handed to every later
    // callback.
    EXPECT_EQ(channel.setSessionValue(112), 1);
    EXPECT_EQ(channel.sessionValue(), 112);
    std::vector<std::string> before;
    // Asking for the fields before any field frame has arrived still succeeds.
    EXPECT_EQ(channel.fields(before), 1);

    // All three frames go out in one write, so the channel has to split them itself; kinds 0 and 2
    // reach the text handler, and kind 3 reaches the fields handler.
    ASSERT_TRUE(peer.write(wireFrame(0, "ping") + wireFrame(3, wireFields({"a", "", "ccc"})) + wireFrame(2, "pong")));
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Text, 2));
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Fields, 1));
    auto texts = callbackLog().of(CallbackEvent::Text);
    EXPECT_EQ(texts[0].bytes, "ping");
    EXPECT_EQ(texts[1].bytes, "pong");
    auto fields = callbackLog().of(CallbackEvent::Fields);
    EXPECT_EQ(fields[0].fields, (std::vector<std::string>{"a", "", "ccc"}));
    for (const auto& e : {texts[0], texts[1], fields[0]}) {
        EXPECT_EQ(e.session, 112);
        EXPECT_EQ(e.param, 1);
        // Every handler runs on the channel's worker, not on the test thread.
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }

    // The echoes sent from inside onText.
    vd::test::WireFrame first = readWireFrame(peer);
    vd::test::WireFrame second = readWireFrame(peer);
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.payload, "ping");
    EXPECT_EQ(second.payload, "pong");
    // What the handlers were handed stays readable as the last frame of each kind.
    std::vector<std::string> last;
    // The last frame of each kind stays readable after its handler returns: "pong" came in as a
    // kind-2 frame.
    EXPECT_EQ(channel.fields(last), 1);
    EXPECT_EQ(last, (std::vector<std::string>{"a", "", "ccc"}));
    EXPECT_EQ(channel.payload(), "pong");
    // Returns 1 because the channel still held a session.
    EXPECT_EQ(channel.disconnect(), 1);
}

TEST_F(MessageChannelTest, BytesThePeerSendsAtOnceReachTheSession) {
    LoopbackPeer peer;
    // The greeter may write before connect returns, so bytes that arrive early must still be
    // delivered.
    std::thread greeter([&] {
        if (peer.accept()) peer.write(wireFrame(0, "welcome"));
    });
    MessageChannel channel;
    int index = channel.connect("127.0.0.1", peer.port(), recordClose, recordText, onFields, 4);
    // The thread is joined before any assertion, so it never outlives the peer.
    greeter.join();
    ASSERT_GT(index, 0);
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Text, 1));
    EXPECT_EQ(callbackLog().of(CallbackEvent::Text)[0].bytes, "welcome");
    EXPECT_EQ(callbackLog().of(CallbackEvent::Text)[0].param, 4);
    channel.disconnect();
}

TEST_F(MessageChannelTest, TheServerClosingCallsOnCloseOnce) {
    LoopbackPeer peer;
    MessageChannel channel;
    const int index = connect(channel, peer, 1);
    channel.setSessionValue(112);
    peer.closeClient();
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Close, 1));
    ASSERT_TRUE(noWorkersLeft());
    auto closes = callbackLog().of(CallbackEvent::Close);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].session, 112);
    EXPECT_EQ(closes[0].param, 1);
    // After the server closes, the worker calls onClose once with the session value and param, and
    // then frees the session.
    EXPECT_EQ(sessions[index].inUse, 0) << "the session was released";

    int queued = 0;
    EXPECT_EQ(channel.sendFields({"买歌", "1"}, queued), 0);
    // The first disconnect still returns 1, and the second one returns 0.
    EXPECT_EQ(channel.disconnect(), 1);
    EXPECT_EQ(channel.disconnect(), 0);
}

// A local disconnect closes the socket in order and calls no onClose; after it, sends fail and the
// payload reads empty.
TEST_F(MessageChannelTest, DisconnectCallsNoOnClose) {
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    EXPECT_EQ(channel.disconnect(), 1);
    EXPECT_TRUE(peer.seesEnd());
    ASSERT_TRUE(noWorkersLeft());
    EXPECT_EQ(callbackLog().count(CallbackEvent::Close), 0u);
    EXPECT_EQ(channel.disconnect(), 0);
    int queued = 0;
    EXPECT_EQ(channel.sendText("after", queued), 0);
    EXPECT_EQ(channel.payload(), "");
}

TEST_F(MessageChannelTest, AnEmptyFieldArraySendsNothing) {
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    int queued = 0;
    // An empty field array returns 0 and writes nothing, which the next frame read being the text
    // proves.
    EXPECT_EQ(channel.sendFields({}, queued), 0);
    EXPECT_EQ(channel.sendText("first", queued), 1);
    vd::test::WireFrame frame = readWireFrame(peer);
    EXPECT_EQ(frame.kind, 0);
    EXPECT_EQ(frame.payload, "first");
    EXPECT_EQ(channel.sendFields({"a", ""}, queued), 1);
    frame = readWireFrame(peer);
    EXPECT_EQ(frame.kind, 1);
    // Field arrays go out as kind 1, as a little-endian count followed by length-prefixed
    // elements: {"a", ""} is 2, 1, 'a', 0, which makes 13 bytes.
    EXPECT_EQ(frame.payload, wireFields({"a", ""}));
    channel.disconnect();
}

TEST_F(MessageChannelTest, BytesWithoutTheTagCloseTheConnectionQuietly) {
    LoopbackPeer peer;
    MessageChannel channel;
    const int index = connect(channel, peer);
    // This reply lacks the frame tag that every header starts with.
    ASSERT_TRUE(peer.write("HTTP/1.1 400 Bad Request\r\n\r\n"));
    EXPECT_TRUE(peer.seesEnd());
    ASSERT_TRUE(noWorkersLeft());
    EXPECT_EQ(callbackLog().count(CallbackEvent::Text), 0u);
    EXPECT_EQ(callbackLog().count(CallbackEvent::Close), 0u);
    // A bad stream drops the connection without onClose, but the session stays held until
    // disconnect, which therefore still returns 1.
    EXPECT_EQ(channel.sessionIndex(), index) << "the session stays";
    EXPECT_FALSE(channel.isConnected());
    int queued = 0;
    EXPECT_EQ(channel.sendText("x", queued), 0);
    EXPECT_EQ(channel.disconnect(), 1);
}

TEST_F(MessageChannelTest, AFieldArrayOfMoreElementsThanTheMostClosesTheConnectionQuietly) {
    vd::settings::set("net.max_frame_elements", "3");
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    // The first array has 3 elements, which the limit of 3 allows; the second has 4, which ends
    // the stream, so the text after it is never delivered.
    ASSERT_TRUE(peer.write(wireFrame(1, wireFields({"a", "b", "c"})) + wireFrame(3, wireFields({"a", "b", "c", "d"})) +
                           wireFrame(0, "after")));
    EXPECT_TRUE(peer.seesEnd());
    ASSERT_TRUE(noWorkersLeft());
    ASSERT_EQ(callbackLog().count(CallbackEvent::Fields), 1u);
    EXPECT_EQ(callbackLog().of(CallbackEvent::Fields)[0].fields, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(callbackLog().count(CallbackEvent::Text), 0u);
    EXPECT_EQ(callbackLog().count(CallbackEvent::Close), 0u);
    channel.disconnect();
}

std::atomic<int> framesCounted{0};
// Counts every delivered frame, whether text or field array.
void countFrame(int, int) { framesCounted.fetch_add(1); }

TEST_F(MessageChannelTest, AFrameOfManyEmptyElementsKeepsNoMoreThanItsOwnBytes) {
    // The payload is a 4-byte count followed by 2,000,000 zero lengths, 8,000,004 bytes in all.
    constexpr std::uint32_t kElements = 2'000'000;  // 8 MB on the wire, 4 bytes each
    vd::settings::set("net.max_frame_elements", std::to_string(kElements));
    std::string payload;
    appendU32(payload, kElements);
    payload.append(4 * std::size_t{kElements}, '\0');
    LoopbackPeer peer;
    MessageChannel channel;
    framesCounted = 0;
    ASSERT_GT(channel.connect("127.0.0.1", peer.port(), recordClose, countFrame, countFrame, 1), 0);
    ASSERT_TRUE(peer.accept());

    const std::size_t before = vd::test::allocatedBytes();
    // The text behind it is delivered once the field array's callback has returned.
    ASSERT_TRUE(peer.write(wireFrame(1, payload) + wireFrame(0, "after")));
    // The long timeout leaves room for an 8 MB frame.
    ASSERT_TRUE(waitUntil([] { return framesCounted.load() == 2; }, 60000));
    const auto kept = static_cast<long long>(vd::test::allocatedBytes()) - static_cast<long long>(before);
    // The channel may keep less than three times the payload after delivery; an element stored as
    // its own string object would cost several times its 4 wire bytes.
    EXPECT_LT(kept, 3LL * static_cast<long long>(payload.size())) << "bytes kept for the last field array";
    std::vector<std::string> fields;
    channel.fields(fields);
    EXPECT_EQ(fields.size(), kElements);
    EXPECT_EQ(channel.payload(), "after");
    channel.disconnect();
}

TEST_F(MessageChannelTest, FramesFromEightThreadsArriveWholeAndInOrderPerThread) {
    constexpr int kThreads = 8;
    constexpr int kFrames = 1000;
    auto payloadOf = [](int thread, int seq) {
        std::string p = std::to_string(thread) + ":" + std::to_string(seq) + ":";
        // Now and then a frame of more than one piece, whose pieces must stay together.
        std::size_t filler = seq % 97 == 50 ? 45'000 : static_cast<std::size_t>((seq * 37 + thread * 11) % 300);
        for (std::size_t i = 0; i < filler; ++i) p.push_back(static_cast<char>('a' + (seq + thread + i) % 26));
        return p;
    };
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);

    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            int queued = 0;
            for (int seq = 0; seq < kFrames; ++seq)
                if (channel.sendText(payloadOf(t, seq), queued) != 1) ++refused;
        });

    std::vector<int> next(kThreads, 0);
    int bad = 0;
    // The test thread reads while the senders write; it stops at the first bad frame, so one
    // failure does not flood the log.
    for (int i = 0; i < kThreads * kFrames && bad == 0; ++i) {
        vd::test::WireFrame frame = readWireFrame(peer);
        if (frame.kind != 0) {
            ++bad;
            ADD_FAILURE() << "frame " << i << " is not a whole text frame";
            break;
        }
        // atoi stops at the first ':', which yields the sender's number.
        int thread = std::atoi(frame.payload.c_str());
        ASSERT_TRUE(thread >= 0 && thread < kThreads);
        // Frames from different threads may interleave, but each thread's own frames must arrive
        // in sequence order and intact.
        if (frame.payload != payloadOf(thread, next[thread])) {
            ++bad;
            ADD_FAILURE() << "thread " << thread << " frame " << next[thread] << " arrived damaged or out of order";
        }
        ++next[thread];
    }
    for (auto& s : senders) s.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(next, std::vector<int>(kThreads, kFrames));
    channel.disconnect();
}

TEST_F(MessageChannelTest, ALargeTextArrivesWhole) {
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    // 100,000 random bytes, zeros included, spread over several pieces.
    std::string text(100'000, '\0');
    std::mt19937 random(7);
    for (char& c : text) c = static_cast<char>(random());
    int queued = 0;
    ASSERT_EQ(channel.sendText(text, queued), 1);
    vd::test::WireFrame frame = readWireFrame(peer);
    EXPECT_EQ(frame.kind, 0);
    EXPECT_TRUE(frame.payload == text);
    channel.disconnect();
}

TEST_F(MessageChannelTest, SendFileSendsChunkFramesThatRebuildTheFile) {
    vd::test::TempDir dir;
    // A non-ASCII name checks that the path is converted to GBK on the wire.
    const std::string path = dir.file("曲目.mp3");
    std::string content(100'000, '\0');
    std::mt19937 random(11);
    for (char& c : content) c = static_cast<char>(random());
    vd::test::writeAll(path, content);

    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    ASSERT_EQ(channel.sendFile(path), 1);

    auto u32 = [](std::uint32_t n) {
        std::string b;
        appendU32(b, n);
        return b;
    };
    std::string rebuilt;
    while (rebuilt.size() < content.size()) {
        vd::test::WireFrame frame = readWireFrame(peer);
        ASSERT_EQ(frame.kind, 5);
        // Each chunk frame is kind 5 and carries six fields: a GBK tag, the GBK path, the file
        // size, an offset, the chunk length and the chunk bytes.
        auto elements = decodeFieldArray(frame.payload);
        ASSERT_TRUE(elements);
        ASSERT_EQ(elements->size(), 6u);
        EXPECT_EQ((*elements)[0], *vd::gbk::fromUtf8("文件传输"));
        EXPECT_EQ((*elements)[1], *vd::gbk::fromUtf8(path));
        EXPECT_EQ((*elements)[2], u32(100'000));
        rebuilt += (*elements)[5];
        // The offset is compared after the chunk is appended, so it marks where this chunk ends: a
        // first chunk of n bytes carries n.
        EXPECT_EQ((*elements)[3], u32(static_cast<std::uint32_t>(rebuilt.size())));
        EXPECT_EQ((*elements)[4], u32(static_cast<std::uint32_t>((*elements)[5].size())));
    }
    EXPECT_TRUE(rebuilt == content);

    const std::string empty = dir.file("empty");
    vd::test::writeAll(empty, "");
    // An empty file, a missing file, a FIFO with no writer and a file over 4 GiB are all refused
    // with 0.
    EXPECT_EQ(channel.sendFile(empty), 0);
    EXPECT_EQ(channel.sendFile(dir.file("missing")), 0);
    vd::test::FifoWatch fifo(dir.file("fifo"));
    EXPECT_EQ(channel.sendFile(fifo.path()), 0);
    EXPECT_TRUE(fifo.neverWaitedOn()) << "a FIFO with no writer fails at once";
    const std::string huge = dir.file("huge");
    vd::test::writeAll(huge, "");
    // 4,294,967,297 bytes do not fit in a 32-bit size.
    std::filesystem::resize_file(huge, (1ULL << 32) + 1);  // sparse: takes no room
    EXPECT_EQ(channel.sendFile(huge), 0) << "too large for the 32-bit sizes of the frames";
    int queued = 0;
    ASSERT_EQ(channel.sendText("after", queued), 1);
    // The next frame being "after" shows that none of the refused files wrote anything.
    EXPECT_EQ(readWireFrame(peer).payload, "after") << "the refused files sent nothing";
    channel.disconnect();
}

TEST_F(MessageChannelTest, AFrameCutShortByARefusedPieceEndsTheConnection) {
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    std::string block(256 * 1024, 'q');
    int queued = 0;
    while (channel.queuedBytes() < 4'000'000) ASSERT_EQ(channel.sendText(block, queued), 1);
    // Room for the first piece of the next frame only.
    const int backlog = channel.queuedBytes();
    vd::settings::set("net.max_unconfirmed_bytes", std::to_string(backlog + 40960 + 1000));
    // The 100,000-byte text needs three pieces; only the first fits under the new limit, so the
    // send fails after part of the frame has already been queued.
    EXPECT_EQ(channel.sendText(std::string(100'000, 'z'), queued), 0);
    EXPECT_FALSE(channel.isConnected()) << "the half-sent frame would have corrupted the stream";
    // The peer has to read the whole backlog before it reaches the end, hence the longer timeout.
    EXPECT_TRUE(peer.seesEnd(20000));
    ASSERT_TRUE(noWorkersLeft());
    EXPECT_EQ(callbackLog().count(CallbackEvent::Close), 0u);
    EXPECT_EQ(channel.sendText("x", queued), 0);
    channel.disconnect();
}

TEST_F(MessageChannelTest, ABackedUpConnectionTakesAFrameOnInPiecesOfAtMost40960Bytes) {
    struct Case {
        std::size_t payload;
        std::size_t pieces;  // of 40,960 bytes, the last one shorter
    };
    // The 10-byte header counts toward the pieces: 40,950 + 10 fills one 40,960-byte piece
    // exactly, while 40,951 needs two; 100,000 + 10 needs three.
    const Case cases[] = {{100'000, 3}, {40'951, 2}, {40'960, 2}, {40'950, 1}, {20, 1}};
    LoopbackPeer peer;
    MessageChannel channel;
    connect(channel, peer);
    // The peer reads nothing: from here on every piece is copied and waits.
    std::string block(256 * 1024, 'q');
    int queued = 0;
    while (channel.queuedBytes() < 4'000'000) ASSERT_EQ(channel.sendText(block, queued), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const std::size_t blocks = ioHeap->blocksInUse();
        const std::size_t bytes = ioHeap->bytesInUse();
        ASSERT_EQ(channel.sendText(std::string(c.payload, 'z'), queued), 1);
        // Each piece takes two heap blocks, one for its context and one for its copy of the bytes.
        EXPECT_EQ(ioHeap->blocksInUse() - blocks, 2 * c.pieces) << "a context and a copy per piece";
        // For 20 bytes this is 30 bytes of frame plus one ClientIoContext.
        EXPECT_EQ(ioHeap->bytesInUse() - bytes, c.payload + kFrameHeaderSize + c.pieces * sizeof(ClientIoContext));
    }
    channel.disconnect();
}

TEST_F(MessageChannelTest, AStaleChannelCannotReachTheNextOwnerOfItsSession) {
    vd::hooks::FakeClock clock(vd::test::freshClockStart());
    vd::hooks::ScopedClock installed(clock);
    LoopbackPeer oldPeer;
    MessageChannel stale;
    const int index = connect(stale, oldPeer);
    oldPeer.closeClient();
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Close, 1));
    ASSERT_TRUE(noWorkersLeft());

    // Steer the next session onto the same slot.
    clock.advance(6000);
    std::vector<std::pair<int, std::uint32_t>> blockers;
    for (;;) {
        std::uint32_t generation = 0;
        // Each allocation returns a generation along with the slot; slots taken before the wanted
        // one stay held, so the next connect lands on the freed index.
        int got = allocateSession(&generation);
        ASSERT_NE(got, 0);
        if (got == index) {
            releaseSession(got, generation);
            break;
        }
        blockers.emplace_back(got, generation);
    }
    clock.advance(6000);

    LoopbackPeer newPeer;
    MessageChannel fresh;
    ASSERT_EQ(connect(fresh, newPeer), index);
    int queued = 0;
    // The stale channel's generation no longer matches the slot, so sending and setting a value
    // both fail.
    EXPECT_EQ(stale.sendText("wrong session", queued), 0);
    EXPECT_EQ(stale.setSessionValue(5), 0);
    EXPECT_EQ(stale.disconnect(), 1);
    // The stale disconnect returns 1 for its own record but leaves the new owner's session in use.
    EXPECT_EQ(sessions[index].inUse, 1) << "the stale disconnect must not free the new owner's session";
    EXPECT_TRUE(fresh.isConnected());
    // The exchange that follows shows that nothing came before it.
    ASSERT_EQ(fresh.sendText("right", queued), 1);
    // The first frame the new peer reads is "right", so the stale send reached nothing.
    EXPECT_EQ(readWireFrame(newPeer).payload, "right");

    fresh.disconnect();
    // Each blocker is released with the generation it was allocated under.
    for (auto [i, generation] : blockers) releaseSession(i, generation);
    ASSERT_TRUE(noWorkersLeft());
}

}  // namespace
}  // namespace vd::test
