// The data folder: generated once, kept across restarts, passwords only as
// salted slow hashes, and purchases all or nothing.
#include "devserver/store/accounts.h"
#include "devserver/store/catalogue.h"
#include "devserver/store/password_hash.h"
#include "tests/devserver/devserver_env.h"

#include <filesystem>

namespace vd::test {
namespace {

namespace plan = devserver::plan;

// Two hashes of the same password must differ and must not contain it, yet each must verify; a
// one-letter change or an empty password must not. The loop tries records that are empty, the bare
// password, cut short by two characters, with a zero count, with a count far above the prefix's,
// or under another scheme name, and each must fail.
TEST(PasswordHash, SaltedAndSlowAndNeverThePasswordItself) {
    const std::string a = devserver::hashPassword("secret123");
    const std::string b = devserver::hashPassword("secret123");
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_EQ(a.find("secret123"), std::string::npos);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$100000$", 0), 0u);
    EXPECT_TRUE(devserver::passwordMatches("secret123", a));
    EXPECT_TRUE(devserver::passwordMatches("secret123", b));
    EXPECT_FALSE(devserver::passwordMatches("secret124", a));
    EXPECT_FALSE(devserver::passwordMatches("", a));
    // Malformed records never match, and absurd counts are not computed.
    for (std::string bad :
         {std::string(), std::string("secret123"), a.substr(0, a.size() - 2), std::string("pbkdf2-sha256$0$00$00"),
          "pbkdf2-sha256$99999999999$00$" + std::string(64, '0'), "md5$1$00$" + std::string(64, '0')})
        EXPECT_FALSE(devserver::passwordMatches("secret123", bad)) << bad;
}

TEST(DevServerStore, GeneratedOnceAndKeptAcrossRestarts) {
    TempDir dir;
    // Each call builds fresh options on the same data folder with newly picked loopback ports, so
    // the second server reopens what the first one wrote there.
    auto options = [&] {
        devserver::DevServerOptions o;
        o.dataDir = dir.file("data");
        o.host = "127.0.0.1";
        o.tcpPort = freeLoopbackPort();
        o.webPort = freeLoopbackPort();
        return o;
    };
    std::string error;
    {
        devserver::DevServer server(options());
        ASSERT_TRUE(server.start(&error)) << error;
        // A fresh folder is filled from the plan: one row per planned account and song, and each
        // of lists 1 to 6 holds as many songs as the plan gives it.
        EXPECT_EQ(queryNumber(server.store(), "SELECT COUNT(*) FROM accounts"),
                  static_cast<long long>(plan::accounts().size()));
        EXPECT_EQ(queryNumber(server.store(), "SELECT COUNT(*) FROM songs"),
                  static_cast<long long>(plan::songs().size()));
        for (int list = 1; list <= 6; ++list)
            EXPECT_EQ(devserver::catalogue::songCount(server.store(), list),
                      static_cast<int>(plan::listSongs(list).size()));
        // Nothing of a password in the clear.
        for (const plan::Account& a : plan::accounts())
            EXPECT_EQ(queryNumber(server.store(), "SELECT COUNT(*) FROM accounts WHERE instr(password_hash, '" +
                                                      std::string(a.password) + "') > 0"),
                      0);
        // The account registered here must outlive this server, which is destroyed at the end of
        // the block before the second start.
        FrameClient c(server.tcpPort());
        c.sendFields({"注册", "keepme01", "keep123456", "k@e.p"});
        ASSERT_TRUE(c.nextWord("注册"));
    }
    // What a killed server leaves of an upload is cleared at the next start.
    const std::string partial = dir.file("data/uploads/10003/.part-AbC123");
    // A leftover part file is planted under an account folder between the two runs, while no
    // server has the folder open.
    std::filesystem::create_directories(dir.file("data/uploads/10003"));
    writeAll(partial, "half a song");
    devserver::DevServer again(options());
    ASSERT_TRUE(again.start(&error)) << error;
    EXPECT_FALSE(std::filesystem::exists(partial));
    // One account more than the plan shows the registration reached the disk, and the login below
    // shows its stored hash still verifies the password after the restart.
    EXPECT_EQ(queryNumber(again.store(), "SELECT COUNT(*) FROM accounts"),
              static_cast<long long>(plan::accounts().size()) + 1);
    FrameClient c(again.tcpPort());
    EXPECT_EQ(logIn(c, "keepme01", "keep123456").at(1), "成功");
}

TEST(DevServerStore, APurchaseThatFailsHalfWayLeavesNoTrace) {
    TempDir dir;
    std::string error;
    // This test opens the Store directly, without a server, so it can change the schema and add a
    // trigger underneath it.
    std::unique_ptr<devserver::Store> store = devserver::Store::open(dir.file("data"), &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(
        store->db().exec("INSERT INTO accounts VALUES(1, 'buyer001', 'x', 'e', 10, 0, '', '', 'a.png');"
                         "INSERT INTO songs(id, list, title, duration, added_at, file, extension, price) "
                         "VALUES(5, 1, 't', '00:01', '', 'f', '.mp3', 4);"));
    // The record of the purchase cannot be written: the coins must stay.
    ASSERT_TRUE(
        store->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON purchases BEGIN SELECT RAISE(ABORT, 'no'); END;"));
    // The trigger makes the purchase row fail to insert, so buySong reports Failed and the 10
    // coins stay; that holds only if the charge and the record are one transaction.
    EXPECT_EQ(devserver::accounts::buySong(*store, 1, 5).outcome, devserver::accounts::Purchase::Failed);
    EXPECT_EQ(devserver::accounts::findById(*store, 1)->coins, 10);
    ASSERT_TRUE(store->db().exec("DROP TRIGGER refuse;"));
    // Without the trigger the same purchase goes through: 10 coins minus the price 4 leaves 6. A
    // second try is AlreadyOwned and charges nothing.
    EXPECT_EQ(devserver::accounts::buySong(*store, 1, 5).outcome, devserver::accounts::Purchase::Bought);
    EXPECT_EQ(devserver::accounts::findById(*store, 1)->coins, 6);
    EXPECT_EQ(devserver::accounts::buySong(*store, 1, 5).outcome, devserver::accounts::Purchase::AlreadyOwned);
    EXPECT_EQ(devserver::accounts::findById(*store, 1)->coins, 6);
}

TEST(DevServerStore, AnOldDataFolderKeepsItsSongsAndNeverGivesAnIdAgain) {
    TempDir dir;
    std::string error;
    {
        // The first open creates the current schema, which the statements below replace with the
        // older songs table and leftover rows; closing at the block end makes the second open find
        // the folder as it is on disk.
        std::unique_ptr<devserver::Store> store = devserver::Store::open(dir.file("data"), &error);
        ASSERT_TRUE(store) << error;
        // The songs table as data folders made before had it: ids could be given again.
        ASSERT_TRUE(store->db().exec(
            "DROP TABLE songs;"
            "CREATE TABLE songs(id INTEGER PRIMARY KEY, list INTEGER NOT NULL CHECK (list BETWEEN 0 AND 6),"
            " album_id INTEGER REFERENCES albums(id), title TEXT NOT NULL, duration TEXT NOT NULL,"
            " added_at TEXT NOT NULL, file TEXT NOT NULL, extension TEXT NOT NULL,"
            " price INTEGER NOT NULL CHECK (price >= 0), uploader_id INTEGER REFERENCES accounts(id));"
            "INSERT INTO accounts VALUES(1, 'buyer001', 'x', 'e', 10, 0, '', '', 'a.png');"
            "INSERT INTO songs(id, list, title, duration, added_at, file, extension, price) VALUES"
            " (1, 1, 'a', '00:01', '', 'f1', '.mp3', 1), (2, 1, 'b', '00:01', '', 'f2', '.mp3', 1);"
            // Song 3 was deleted there, its purchase and count left behind.
            "INSERT INTO purchases VALUES(1, 2, ''), (1, 3, '');"
            "INSERT INTO usage_counts VALUES('试听', 3, 7);"));
    }
    // Reopening must keep songs 1 and 2, drop the purchase and usage count that name the missing
    // song 3, and create both song indexes.
    std::unique_ptr<devserver::Store> store = devserver::Store::open(dir.file("data"), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(queryNumber(*store, "SELECT COUNT(*) FROM songs"), 2);
    EXPECT_EQ(devserver::accounts::boughtSongs(*store, 1), std::vector<long long>{2});
    EXPECT_EQ(queryNumber(*store, "SELECT COUNT(*) FROM usage_counts"), 0);
    EXPECT_EQ(
        queryNumber(*store, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('songs_by_list', 'songs_by_album')"), 2);
    // Inserts a song without an id and returns the id the database chose for it.
    auto add = [&] {
        EXPECT_TRUE(
            store->db().exec("INSERT INTO songs(list, title, duration, added_at, file, extension, price) "
                             "VALUES(1, 'n', '00:01', '', 'f', '.mp3', 1)"));
        return store->db().lastInsertId();
    };
    EXPECT_EQ(add(), 4);  // 3 named the deleted song
    // Deleting the newest song and adding again gives 5, not 4, so an id is not reused even when
    // it was the highest one.
    ASSERT_TRUE(store->db().exec("DELETE FROM songs WHERE id = 4"));
    EXPECT_EQ(add(), 5);
    store.reset();
    // Opening again finds nothing more to do.
    store = devserver::Store::open(dir.file("data"), &error);
    ASSERT_TRUE(store) << error;
    // Songs 1, 2 and 5 are still there, so the third open dropped nothing more.
    EXPECT_EQ(queryNumber(*store, "SELECT COUNT(*) FROM songs"), 3);
}

}  // namespace
}  // namespace vd::test
