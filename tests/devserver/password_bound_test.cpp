// Refused password checks are bounded per address and (far higher) per account,
// whatever connection or request ("登录", "删除歌曲", "文件传输") they come through;
// beyond the bound the right password is refused too, until the window has
// passed, and the connections stay open all the while. A stranger's guesses
// hold only the stranger's address: the owner elsewhere logs in.
#include "common/hooks.h"
#include "common/settings.h"
#include "devserver/protocol/password_attempts.h"
#include "devserver/store/albums.h"
#include "devserver/store/password_hash.h"
#include "tests/devserver/devserver_env.h"
#include "tests/support/fake_clock.h"

#include <atomic>
#include <thread>

namespace vd::test {
namespace {

namespace plan = devserver::plan;

// The system clock with a tick the test moves on: a window passes at once,
// while the calendar and every sleep of the server's threads stay real.
class SteppedTick final : public hooks::Clock {
public:
    explicit SteppedTick(hooks::Clock& real) : real_(real) {}
    DateTime localNow() override { return real_.localNow(); }
    std::uint32_t tickMs() override { return real_.tickMs() + shift_.load(); }
    void sleepMs(std::uint32_t ms) override { real_.sleepMs(ms); }
    void advance(std::uint32_t ms) { shift_ += ms; }

private:
    hooks::Clock& real_;
    std::atomic<std::uint32_t> shift_{0};
};

const std::vector<std::string> kRefused{"登录", "失败"};

class PasswordBound : public DevServerTest {
protected:
    // Installed for the server's whole life; never destroyed, as threads may read it late.
    static SteppedTick& tick() {
        static SteppedTick& clock = *new SteppedTick(hooks::clock());
        return clock;
    }
    static void SetUpTestSuite() {
        hooks::setClock(&tick());
        DevServerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        DevServerTest::TearDownTestSuite();
        hooks::setClock(nullptr);
    }
    // Every test starts with nothing counted.
    void SetUp() override {
        DevServerTest::SetUp();
        passWindow();
    }

    static long long most() { return settings::integer("devserver.max_failed_logins"); }
    static void passWindow() {
        tick().advance(static_cast<std::uint32_t>(settings::integer("devserver.failed_login_window_seconds") * 1000));
    }
    // A connection from another machine.
    static std::unique_ptr<FrameClient> from(const std::string& address) {
        auto c = std::make_unique<FrameClient>(env().tcpPort, address.c_str());
        EXPECT_TRUE(c->connected()) << address;
        return c;
    }
    static std::string address(int last) { return "127.0.0." + std::to_string(last); }
};

TEST_F(PasswordBound, AStrangersGuessesLeaveTheOwnerLoggingInElsewhere) {
    const std::string name = registerFresh(*from(address(21)), "right12345");
    const std::uint64_t hashes = devserver::passwordDerivations();
    // A stranger guesses on and on, now and then on a new connection, while the owner logs in.
    std::atomic<bool> ownerDone{false};
    std::atomic<int> guesses{0};
    std::thread stranger([&] {
        auto c = from(address(20));
        for (int i = 0; i < 400 && !(ownerDone && guesses >= 3 * most()); ++i) {
            if (i % 7 == 6) c = from(address(20));
            EXPECT_EQ(logIn(*c, name, "wrong12345"), kRefused) << i;
            ++guesses;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return guesses >= most(); }));
    for (int i = 0; i < 5; ++i) {
        const std::vector<std::string> reply = logIn(*from(address(21)), name, "right12345");
        EXPECT_EQ(reply.size() > 1 ? reply[1] : "no answer", "成功") << i;
    }
    ownerDone = true;
    stranger.join();
    ASSERT_GE(guesses.load(), 3 * most());
    // Only the stranger's first guesses were checked; the rest were refused unchecked.
    EXPECT_EQ(devserver::passwordDerivations() - hashes, static_cast<std::uint64_t>(most() + 5));
    // The stranger's address is held even with the right password, for every account.
    EXPECT_EQ(logIn(*from(address(20)), name, "right12345"), kRefused);
    EXPECT_EQ(logIn(*from(address(20)), "demo2014", "demo123456"), kRefused);
    passWindow();
    EXPECT_EQ(logIn(*from(address(20)), name, "right12345").at(1), "成功");
}

TEST_F(PasswordBound, GuessesThroughReconnectsAreBoundedPerAddress) {
    // Another name each time, a new connection each time, all from one address.
    for (int i = 0; i < most(); ++i)
        EXPECT_EQ(logIn(*from(address(40)), "nobody" + std::to_string(100 + i), "wrong12345"), kRefused) << i;

    auto guesser = from(address(40));
    EXPECT_EQ(logIn(*guesser, "demo2014", "demo123456"), kRefused);
    // The account itself is not held: another address logs in.
    EXPECT_EQ(logIn(*from(address(41)), "demo2014", "demo123456").at(1), "成功");

    passWindow();
    EXPECT_EQ(logIn(*guesser, "demo2014", "demo123456").at(1), "成功");
}

TEST_F(PasswordBound, RefusalsOnOneConnectionCostOnlyTheBoundAndKeepItOpen) {
    auto c = from(address(45));
    const std::uint64_t hashes = devserver::passwordDerivations();
    const long long sent = most() + 20;
    for (long long i = 0; i < sent; ++i) c->sendFields({"登录", "demo2014", "wrong12345"});
    for (long long i = 0; i < sent; ++i) {
        std::optional<Reply> r = c->nextWord("登录");
        ASSERT_TRUE(r) << "reply " << i << " of " << sent;
        EXPECT_EQ(r->text, "登录|失败");
    }
    EXPECT_EQ(devserver::passwordDerivations() - hashes, static_cast<std::uint64_t>(most()));
    // Heartbeats still count and pages still come.
    const std::string beats = "SELECT count FROM heartbeats WHERE peer = '" + address(45) + "'";
    const long long before = queryNumber(store(), beats);
    c->sendText("心跳");
    c->sendFields({"下一页", "1", "1"});
    std::optional<Reply> page = c->next();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind, net::FrameKind::FieldArray);
    EXPECT_EQ(queryNumber(store(), beats), before + 1);
}

// The three phases of one whole upload of `bytes` by djmaster into the album.
std::vector<std::vector<std::string>> uploadMessages(const std::string& password, const std::string& bytes,
                                                     const std::string& albumId) {
    std::string size;
    net::appendU32(size, static_cast<std::uint32_t>(bytes.size()));
    auto message = [&](const std::string& phase, const std::string& chunk) {
        return std::vector<std::string>{gbkOf("文件传输"),
                                        gbkOf(phase),
                                        gbkOf("djmaster"),
                                        gbkOf(phase == "完成" ? "音乐" : password),
                                        gbkOf("00:03"),
                                        gbkOf("猜中了吗"),
                                        gbkOf("2014125937.mp3"),
                                        size,
                                        chunk,
                                        phase == "完成" ? gbkOf(albumId) : std::string()};
    };
    return {message("开始", {}), message("数据", bytes), message("完成", {})};
}

TEST_F(PasswordBound, SongDeletionAndUploadCountWithLogins) {
    const long long album = 5;  // djmaster's
    long long songId = 0;
    for (const plan::Song& s : plan::songs())
        if (s.albumId == album) songId = s.id;
    ASSERT_NE(songId, 0);
    const std::size_t songs = devserver::albums::songs(store(), album).size();
    const std::string bytes(3000, 'x');
    auto deletion = [&](const std::string& password) {
        return std::vector<std::string>{"删除歌曲", "djmaster", password, std::to_string(album),
                                        std::to_string(songId)};
    };

    // Guesses through both requests, on two connections of one address that stay.
    auto deleter = from(address(50));
    auto uploader = from(address(50));
    for (int i = 0; i < most(); ++i) {
        const std::string guess = "guess" + std::to_string(10000 + i);
        if (i % 2 == 0) deleter->sendFields(deletion(guess));
        else uploader->sendRawFields(uploadMessages(guess, bytes, std::to_string(album))[0]);
    }
    ASSERT_TRUE(deleter->sync());
    ASSERT_TRUE(uploader->sync());

    // Now the right password from that address does nothing through any of the three,
    auto owner = from(address(50));
    owner->sendFields(deletion("master2014"));
    for (const auto& m : uploadMessages("master2014", bytes, std::to_string(album))) owner->sendRawFields(m);
    ASSERT_TRUE(owner->sync());
    EXPECT_EQ(devserver::albums::songs(store(), album).size(), songs);
    EXPECT_EQ(logIn(*owner, "djmaster", "master2014"), kRefused);
    // while from another address it logs in.
    EXPECT_EQ(logIn(*from(address(52)), "djmaster", "master2014").at(1), "成功");

    passWindow();
    owner->sendFields(deletion("master2014"));
    for (const auto& m : uploadMessages("master2014", bytes, std::to_string(album))) owner->sendRawFields(m);
    ASSERT_TRUE(owner->sync());
    std::vector<devserver::SongRow> after = devserver::albums::songs(store(), album);
    ASSERT_EQ(after.size(), songs);  // one gone, one come
    EXPECT_EQ(after.back().title, "猜中了吗");
    for (const devserver::SongRow& s : after) EXPECT_NE(s.id, songId);
    EXPECT_EQ(logIn(*owner, "djmaster", "master2014").at(1), "成功");
}

TEST(PasswordAttempts, ChecksUnderWayCountAndRefusalsAgeOutOneByOne) {
    hooks::FakeClock clock;
    hooks::ScopedClock installed(clock);
    devserver::PasswordAttempts attempts(3, 3, 60000);
    // Three checks at once fill the account's places until they end.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(attempts.begin("someone1", "10.0.0." + std::to_string(i)));
    EXPECT_FALSE(attempts.begin("someone1", "10.0.0.9"));
    attempts.finish("someone1", "10.0.0.0", true);  // a right password frees its place
    ASSERT_TRUE(attempts.begin("someone1", "10.0.0.9"));
    attempts.finish("someone1", "10.0.0.1", false);
    clock.advance(20000);
    attempts.finish("someone1", "10.0.0.2", false);
    clock.advance(20000);
    attempts.finish("someone1", "10.0.0.9", false);
    EXPECT_FALSE(attempts.begin("someone1", "10.0.0.8"));
    EXPECT_TRUE(attempts.begin("someone2", "10.0.0.8"));  // another account is not held
    attempts.finish("someone2", "10.0.0.8", true);
    // The oldest refusal leaves the window first: one place, then full again.
    clock.advance(20000);
    ASSERT_TRUE(attempts.begin("someone1", "10.0.0.8"));
    attempts.finish("someone1", "10.0.0.8", false);
    EXPECT_FALSE(attempts.begin("someone1", "10.0.0.8"));
    // Refused begins were not counted: the window after the last refusal frees all.
    clock.advance(60000);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(attempts.begin("someone1", "10.0.1." + std::to_string(i))) << i;

    // An address is held the same way, whatever names it tries; an empty name counts only there.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(attempts.begin(i == 0 ? "" : "other" + std::to_string(i) + "xx", "10.0.2.1"));
        attempts.finish(i == 0 ? "" : "other" + std::to_string(i) + "xx", "10.0.2.1", false);
    }
    EXPECT_FALSE(attempts.begin("fresh123", "10.0.2.1"));
    EXPECT_TRUE(attempts.begin("fresh123", "10.0.2.2"));
}

TEST(PasswordAttempts, OneAddressHoldsItselfAndOnlyManyTogetherHoldTheAccount) {
    hooks::FakeClock clock;
    hooks::ScopedClock installed(clock);
    devserver::PasswordAttempts attempts(3, 9, 60000);
    auto refused = [&](const std::string& account, const std::string& peer) {
        if (!attempts.begin(account, peer)) return false;
        attempts.finish(account, peer, false);
        return true;
    };
    // A stranger's guesses are checked up to the address's bound, then refused unchecked.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(refused("owner123", "10.0.0.1")) << i;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(attempts.begin("owner123", "10.0.0.1")) << i;
    // The owner elsewhere is checked.
    ASSERT_TRUE(attempts.begin("owner123", "10.0.0.2"));
    attempts.finish("owner123", "10.0.0.2", true);
    // Guesses from enough addresses together fill the account's bound: then it is held everywhere.
    for (const char* peer : {"10.0.0.3", "10.0.0.4"})
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(refused("owner123", peer)) << peer << " " << i;
    EXPECT_FALSE(attempts.begin("owner123", "10.0.0.2"));
    EXPECT_TRUE(attempts.begin("other123", "10.0.0.2"));
    attempts.finish("other123", "10.0.0.2", true);
    clock.advance(60000);
    EXPECT_TRUE(attempts.begin("owner123", "10.0.0.2"));
}

}  // namespace
}  // namespace vd::test
