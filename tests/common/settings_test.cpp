/*
 * Exercises the global settings table: the built-in defaults, overriding them from a "name =
 * value" file, the messages load returns for each line or file it rejects, and how the file's
 * location is chosen. The fixture restores every default after each test, because load and the
 * getters share process-wide state.
 */
#include "common/settings.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

struct Settings : ::testing::Test {
    ~Settings() override { vd::settings::resetToDefaults(); }
};

TEST_F(Settings, DefaultsServeOneMachineAndKeysAreUnique) {
    EXPECT_EQ(vd::settings::text("server.host"), "127.0.0.1");
    EXPECT_EQ(vd::settings::integer("server.port"), 6872);
    EXPECT_EQ(vd::settings::integer("server.web_port"), 6875);
    std::set<std::string_view> keys;
    for (const auto& d : vd::settings::definitions()) {
        // Each definition key must appear only once and carry a description; asking for an unknown
        // key throws logic_error.
        EXPECT_TRUE(keys.insert(d.key).second) << d.key;
        EXPECT_FALSE(d.meaning.empty()) << d.key;
    }
    EXPECT_THROW(vd::settings::text("no.such.key"), std::logic_error);
}

TEST_F(Settings, FileOverridesDefaultsAndReportsItsProblems) {
    vd::test::TempDir dir;
    std::string file = dir.file("settings.conf");
    vd::test::writeAll(file, "# local test\nserver.host = 10.1.2.3  \n\nserver.typo = 1\nno equals sign\n");
    auto problems = vd::settings::load(file);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find(":4: 没有名为server.typo的设置，已略过"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find(":5: 此行不是“名称 = 值”的形式，已略过"), std::string::npos) << problems[1];
    EXPECT_EQ(vd::settings::text("server.host"), "10.1.2.3");
    // Keys the file does not mention keep their defaults.
    EXPECT_EQ(vd::settings::integer("server.port"), 6872);

    // A missing file is not a problem and yields no messages.
    EXPECT_TRUE(vd::settings::load(dir.file("missing.conf")).empty());
    vd::settings::resetToDefaults();
    EXPECT_EQ(vd::settings::text("server.host"), "127.0.0.1");
}

TEST_F(Settings, ANumberSettingThatIsNoNumberKeepsItsDefaultAndSaysWhich) {
    vd::test::TempDir dir;
    std::string file = dir.file("settings.conf");
    vd::test::writeAll(file,
                       "files.ini_max_bytes = abc\nserver.port = -5\nnet.max_frame_length = 12x\n"
                       "http.timeout_ms = 99999999999999999999\nserver.web_port = 7000\n");
    auto problems = vd::settings::load(file);
    // Five lines give four problems: text, a negative number, a number with trailing letters, and
    // 99999999999999999999 (beyond a 64-bit integer) are each rejected and keep their defaults,
    // while 7000 is taken.
    ASSERT_EQ(problems.size(), 4u);
    // The message names the file, the line, the key, the rejected value and the default used
    // instead.
    EXPECT_EQ(problems[0], file + ":1: 设置files.ini_max_bytes的值“abc”不是非负整数，取默认值16777216");
    EXPECT_NE(problems[1].find(":2: 设置server.port的值“-5”"), std::string::npos) << problems[1];
    EXPECT_EQ(vd::settings::integer("files.ini_max_bytes"), 16777216);
    EXPECT_EQ(vd::settings::integer("server.port"), 6872);
    EXPECT_EQ(vd::settings::integer("net.max_frame_length"), 16777216);
    EXPECT_EQ(vd::settings::integer("http.timeout_ms"), 10000);
    EXPECT_EQ(vd::settings::integer("server.web_port"), 7000);
}

// What stands at the settings file's name and is no file to read: said once,
// with the file and why, every default kept, and read without waiting or
// taking in more than a settings file can be.
TEST_F(Settings, AFileThatCannotBeReadLeavesEveryDefaultAndSaysWhy) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* cause;
    };
    // Each case must be refused before its contents are read: a folder, a FIFO whose open would
    // wait for a writer, a device that reads without end, and a sparse file of 3ull << 30 =
    // 3221225472 bytes that uses almost no disk but exceeds the size limit.
    const Case cases[] = {
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, "不是普通文件"},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "不是普通文件"},
        {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, "不是普通文件"},
        {"a sparse file of 3 GiB",
         [](const std::string& f) {
             // The file starts with a valid line, so a default host afterwards shows the size
             // check rejected the whole file rather than parsing its start.
             vd::test::writeAll(f, "server.host = 10.1.2.3\n");
             fs::resize_file(f, 3ull << 30);
         },
         "文件过大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vd::test::TempDir dir;
        std::string file = dir.file("settings.conf");
        c.make(file);
        auto problems = vd::settings::load(file);
        ASSERT_EQ(problems.size(), 1u);
        // Exactly one message per unreadable file, naming the path and the cause.
        EXPECT_EQ(problems[0], "设置文件" + file + "未能读取：" + c.cause + "，各项设置取默认值");
        EXPECT_EQ(vd::settings::text("server.host"), "127.0.0.1");
    }
}

TEST_F(Settings, FileLocation) {
    ::setenv("VEDODOR_SETTINGS", "/tmp/x.conf", 1);
    // The program's own variable is used as the path exactly as given; without it, the file sits
    // in a fixed subfolder of XDG_CONFIG_HOME.
    EXPECT_EQ(vd::settings::filePath(), "/tmp/x.conf");
    ::unsetenv("VEDODOR_SETTINGS");
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(vd::settings::filePath(), "/tmp/cfg/vedodor/settings.conf");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
