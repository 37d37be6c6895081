// "登录", "注册" and "买歌" over a real connection, with what they leave in the store.
#include "devserver/store/accounts.h"
#include "devserver/store/password_hash.h"
#include "tests/devserver/devserver_env.h"

namespace vd::test {
namespace {

namespace plan = devserver::plan;

using AccountRequests = DevServerTest;

// A successful login answers nine "|"-separated fields: word, result, id, name, two numbers from
// the demo plan, two fields that must not be empty, and the ids of bought songs joined by commas.
TEST_F(AccountRequests, LoginAnswersTheAccountReply) {
    auto c = connect();
    const plan::Account& demo = plan::account("demo2014");
    std::vector<std::string> r = logIn(*c, "demo2014", "demo123456");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0], "登录");
    EXPECT_EQ(r[1], "成功");
    EXPECT_EQ(r[2], std::to_string(demo.id));
    EXPECT_EQ(r[3], "demo2014");
    EXPECT_EQ(r[4], "100");
    EXPECT_EQ(r[5], "12.5");
    EXPECT_FALSE(r[6].empty());  // last login: the registration time before the first
    EXPECT_FALSE(r[7].empty());
    EXPECT_EQ(r[8], "1,3");

    // A Chinese account of four characters (8 GBK bytes) and an account without purchases.
    r = logIn(*c, "岚川用户", "lanchuan88");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[1], "成功");
    EXPECT_EQ(r[8], "");
}

TEST_F(AccountRequests, LoginRefusalsChangeNothing) {
    auto c = connect();
    const std::string before = storeSnapshot(store());
    // Every refusal, whether for a wrong password or for a name or password outside the allowed
    // lengths and characters, gets the same two fields, so the reply does not tell which check
    // failed.
    for (auto [account, password] :
         std::vector<std::pair<std::string, std::string>>{{"demo2014", "wrong12345"},   // wrong password
                                                          {"nobody99", "demo123456"},   // no such account
                                                          {"demo2014", "demo 123456"},  // forbidden character
                                                          {"demo2014", "12345"},        // too short
                                                          {"岚川", "lanchuan88"},       // 4 bytes: too short
                                                          {"demo2014demo2014x", "demo123456"}}) {  // 17 bytes
        std::vector<std::string> r = logIn(*c, account, password);
        EXPECT_EQ(r, (std::vector<std::string>{"登录", "失败"})) << account << " / " << password;
    }
    // The snapshot covers the whole store, so a refused login must not write anything.
    EXPECT_EQ(storeSnapshot(store()), before);
}

// Each case costs exactly one password derivation, even for an unknown or malformed name, so a
// refusal does the same hashing work whether or not the account exists.
TEST_F(AccountRequests, ARefusedLoginCostsOneHashWhetherOrNotTheAccountExists) {
    for (auto [account, why] : std::vector<std::pair<std::string, std::string>>{
             {"demo2014", "wrong password"}, {"nobody99", "no such account"}, {"de|mo", "malformed name"}}) {
        auto c = connect();
        const std::uint64_t before = devserver::passwordDerivations();
        EXPECT_EQ(logIn(*c, account, "wrong12345"), (std::vector<std::string>{"登录", "失败"})) << why;
        // Both values are unsigned counters, so the difference is compared with 1u.
        EXPECT_EQ(devserver::passwordDerivations() - before, 1u) << why;
    }
}

TEST_F(AccountRequests, RegistrationCreatesALoggedInAccountWithAHashedPassword) {
    auto c = connect();
    c->sendFields({"注册", "newcomer1", "fresh12345", "new@vedodor.test"});
    std::optional<Reply> r = c->nextWord("注册");
    ASSERT_TRUE(r);
    std::vector<std::string> parts = r->parts();
    // A new account starts with 50 and 0 in the two number fields and has no bought songs.
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_EQ(parts[1], "成功");
    EXPECT_EQ(parts[3], "newcomer1");
    EXPECT_EQ(parts[4], "50");
    EXPECT_EQ(parts[5], "0");
    EXPECT_EQ(parts[8], "");

    std::optional<devserver::AccountRow> row = devserver::accounts::find(store(), "newcomer1");
    ASSERT_TRUE(row);
    EXPECT_EQ(std::to_string(row->id), parts[2]);
    // The stored hash must not contain the plain password, and rfind at position 0 acts as a
    // starts-with check for the scheme prefix.
    EXPECT_EQ(row->passwordHash.find("fresh12345"), std::string::npos);
    EXPECT_EQ(row->passwordHash.rfind("pbkdf2-sha256$", 0), 0u);

    // Registered means logged in on this connection: it may buy at once.
    c->sendFields({"买歌", parts[2], "2"});
    std::optional<Reply> bought = c->nextWord("买歌");
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->parts().at(1), "成功");
    // And it logs in from elsewhere with that password.
    auto other = connect();
    // A second connection shows that the stored hash verifies the same password at login.
    EXPECT_EQ(logIn(*other, "newcomer1", "fresh12345").at(1), "成功");
}

TEST_F(AccountRequests, RegistrationRefusalsChangeNothing) {
    auto c = connect();
    const std::string before = storeSnapshot(store());
    for (const std::vector<std::string>& request :
         std::vector<std::vector<std::string>>{{"注册", "demo2014", "another123", "a@b.c"},       // taken
                                               {"注册", "short", "another123", "a@b.c"},          // 5 bytes
                                               {"注册", "good1234", "pass|word", "a@b.c"},        // forbidden "|"
                                               {"注册", "good1234", "another123", "nowhere"},     // no "@" and "."
                                               {"注册", "good,1234", "another123", "a@b.c"},      // forbidden ","
                                               {"注册", "good1234", "another123", "a b@c.d"}}) {  // forbidden space
        c->sendFields(request);
        std::optional<Reply> r = c->nextWord("注册");
        ASSERT_TRUE(r);
        // Whatever rule is broken, the reply is just the two fields joined by "|", and the
        // snapshot check below shows no partial account was stored.
        EXPECT_EQ(r->text, "注册|失败") << request[1] << " " << request[2] << " " << request[3];
    }
    EXPECT_EQ(storeSnapshot(store()), before);
}

TEST_F(AccountRequests, PurchaseDeductsRecordsAndIsNotChargedTwice) {
    auto c = connect();
    const plan::Account& master = plan::account("djmaster");
    ASSERT_EQ(logIn(*c, "djmaster", "master2014").at(1), "成功");
    // songs() is indexed from 0 while song ids start at 1, so at(5) is song 6.
    const plan::Song& song = plan::songs().at(5);  // song 6
    const std::string id = std::to_string(master.id);

    c->sendFields({"买歌", id, "6"});
    std::optional<Reply> r = c->nextWord("买歌");
    ASSERT_TRUE(r);
    // The expected balance is the plan's starting coins minus the song's price; the reply carries
    // that balance and the song id.
    const long long left = master.coins - song.price;
    EXPECT_EQ(r->text, "买歌|成功|" + std::to_string(left) + "|6");
    EXPECT_EQ(devserver::accounts::boughtSongs(store(), master.id), std::vector<long long>{6});

    // Buying an owned song again answers success with the same balance and charges nothing, so the
    // coins stay at left.
    c->sendFields({"买歌", id, "6"});
    r = c->nextWord("买歌");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "买歌|成功|" + std::to_string(left) + "|6");
    EXPECT_EQ(devserver::accounts::findById(store(), master.id)->coins, left);

    // The next login lists the song as bought.
    auto again = connect();
    // Field 8 reading just "6" shows the purchase was stored and was this account's only one.
    EXPECT_EQ(logIn(*again, "djmaster", "master2014").at(8), "6");
}

TEST_F(AccountRequests, PurchaseRefusalsChangeNothing) {
    auto c = connect();
    const plan::Account& poor = plan::account("djpoor01");
    const std::string poorId = std::to_string(poor.id);
    // Song 1 costs 5 (the balance exactly would do); song 2 costs 8.
    ASSERT_EQ(plan::songs().at(1).price, 8);

    // A connection on which nobody has logged in is refused.
    auto anonymous = connect();
    anonymous->sendFields({"买歌", poorId, "2"});  // nobody logged in on this connection
    std::optional<Reply> r = anonymous->nextWord("买歌");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "买歌|失败");

    ASSERT_EQ(logIn(*c, "djpoor01", "poor123456").at(1), "成功");
    // The snapshot is taken after the login, so whatever a successful login writes stays out of
    // the comparison.
    const std::string before = storeSnapshot(store());
    for (const std::vector<std::string>& request : std::vector<std::vector<std::string>>{
             {"买歌", poorId, "2"},                                        // too few coins
             {"买歌", poorId, "99999"},                                    // no such song
             {"买歌", std::to_string(plan::account("demo2014").id), "2"},  // another user's id
             {"买歌", poorId, "2x"}}) {
        c->sendFields(request);
        r = c->nextWord("买歌");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, "买歌|失败") << request[1] << " " << request[2];
    }
    EXPECT_EQ(storeSnapshot(store()), before);
}

}  // namespace
}  // namespace vd::test
