#include "common/settings.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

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
    EXPECT_NE(problems[0].find(":4: unknown setting server.typo"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find(":5: expected key = value"), std::string::npos) << problems[1];
    EXPECT_EQ(vd::settings::text("server.host"), "10.1.2.3");
    EXPECT_EQ(vd::settings::integer("server.port"), 6872);

    EXPECT_TRUE(vd::settings::load(dir.file("missing.conf")).empty());
    vd::settings::resetToDefaults();
    EXPECT_EQ(vd::settings::text("server.host"), "127.0.0.1");
}

TEST_F(Settings, FileLocation) {
    ::setenv("VEDODOR_SETTINGS", "/tmp/x.conf", 1);
    EXPECT_EQ(vd::settings::filePath(), "/tmp/x.conf");
    ::unsetenv("VEDODOR_SETTINGS");
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(vd::settings::filePath(), "/tmp/cfg/vedodor/settings.conf");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
