/*
 * Tests vd::ini on GBK-encoded INI files: key-by-key readText, readInt and writeText, and the
 * whole-file Writer and Contents. Section and key names match without case, and values lose
 * surrounding blanks and double quotes. Missing entries read as the fallback, empty or zero. A
 * write changes only the target line or adds the key at the end of its section, or a new section
 * at the end. It keeps the file's line endings and byte-order mark, and it refuses values that
 * have no GBK form or would add lines. Two tests check that concurrent writers lose no keys and
 * that readers never see partial files.
 */
#include "common/ini.h"

#include "common/gbk.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using vd::test::readAll;
using vd::test::writeAll;

// value() throws if the text has no GBK form; every literal passed here has one.
std::string gbk(const std::string& utf8) { return vd::gbk::fromUtf8(utf8).value(); }

TEST(Ini, WritesKeyByKeyAndKeepsEveryOtherLine) {
    vd::test::TempDir dir;
    std::string file = dir.file("配置.ini");
    // A GBK file with a comment, another section, quotes, blanks and a name whose trail byte is ']'.
    writeAll(file, gbk("; 设置\r\n[个人信息]\r\n帐号 = 礭川\r\n目录=\"/home/我\"\r\n\r\n[系统]\r\ndk=12\r\n"));

    EXPECT_EQ(vd::ini::readText(file, "个人信息", "帐号"), "礭川");
    EXPECT_EQ(vd::ini::readText(file, "个人信息", "目录"), "/home/我");
    EXPECT_EQ(vd::ini::readInt(file, "系统", "dk"), 12);

    // sn goes to the end of [系统] after dk. 自动 goes after the last key of [个人信息], before its blank
    // line, and 帐号 is rewritten in place without the blanks around '='.
    ASSERT_TRUE(vd::ini::writeText(file, "系统", "sn", "345"));
    ASSERT_TRUE(vd::ini::writeText(file, "个人信息", "自动", "1"));
    ASSERT_TRUE(vd::ini::writeText(file, "个人信息", "帐号", "新帐号"));
    EXPECT_EQ(
        readAll(file),
        gbk("; 设置\r\n[个人信息]\r\n帐号=新帐号\r\n目录=\"/home/我\"\r\n自动=1\r\n\r\n[系统]\r\ndk=12\r\nsn=345\r\n"));
}

TEST(Ini, AWholeFileIsWrittenSectionBySectionAndReadsBackAsWritten) {
    vd::ini::Writer out;
    out.section("1");
    out.key("文件名称", "夜色.mp3");
    out.key("文件大小", 1234567890123LL);
    out.key("坏值", "一\n[2]");           // a line break would start a line of its own
    out.key("无码", "\xF0\x9F\x8E\xB5");  // no GBK form
    out.section("列表总数");
    out.key("任务总数", 1);
    // Values with a line break or no GBK form are written empty, so each key stays on one line;
    // the integer prints in full, beyond 32 bits.
    EXPECT_EQ(
        out.bytes(),
        gbk("[1]\r\n文件名称=夜色.mp3\r\n文件大小=1234567890123\r\n坏值=\r\n无码=\r\n[列表总数]\r\n任务总数=1\r\n"));

    vd::test::TempDir dir;
    std::string file = dir.file("edown.ini");
    writeAll(file, out.bytes());
    const vd::ini::Contents read = vd::ini::Contents::read(file);
    EXPECT_EQ(read.text("1", "文件名称"), "夜色.mp3");
    EXPECT_EQ(read.integer("1", "文件大小"), 1234567890123LL);
    // The "[2]" inside the value never became a section, so a read under section "2" gets the
    // fallback.
    EXPECT_EQ(read.text("2", "坏值", "missing"), "missing");
    EXPECT_EQ(read.integer("列表总数", "任务总数"), 1);
}

TEST(Ini, NamesMatchWithoutCaseAndMissingReadsEmptyOrZero) {
    vd::test::TempDir dir;
    std::string file = dir.file("a.ini");
    writeAll(file, "[System]\nDK=7\nname=abc\nneg=-3\n");
    EXPECT_EQ(vd::ini::readInt(file, "system", "dk"), 7);
    // A value that is not a number reads as 0, the same as a missing key.
    EXPECT_EQ(vd::ini::readInt(file, "SYSTEM", "name"), 0);  // not a number
    EXPECT_EQ(vd::ini::readInt(file, "system", "neg"), -3);
    EXPECT_EQ(vd::ini::readInt(file, "system", "missing"), 0);
    EXPECT_EQ(vd::ini::readText(file, "other", "dk"), "");
    EXPECT_EQ(vd::ini::readText(dir.file("none.ini"), "system", "dk", "fallback"), "fallback");

    // The section is found without case, and the rewritten line takes the name as given, "dk" in
    // place of "DK".
    ASSERT_TRUE(vd::ini::writeText(file, "SYSTEM", "dk", "8"));
    EXPECT_EQ(readAll(file), "[System]\ndk=8\nname=abc\nneg=-3\n");  // LF files stay LF
}

TEST(Ini, AFileReadOnceAnswersEveryKeyAsReadingKeyByKeyDoes) {
    vd::test::TempDir dir;
    std::string file = dir.file("edown.ini");
    // Case, blanks, quotes, a key before any section, a section and a key twice, a number with a tail.
    writeAll(file, "\xEF\xBB\xBF" + gbk("lost=1\r\n[Ab]\r\n Key = v1 \r\nkey=v2\r\nn=12abc\r\n[ab]\r\nother=x\r\n"
                                        "[歌]\r\n名='夜曲'\r\n[]\r\n=empty\r\n[列表总数]\r\n任务总数=3\r\n"));
    // Contents::read parses once. Every pair below must answer as the key-by-key readers do,
    // across a byte-order mark, a key before any section, a repeated section and key, and a number
    // with trailing text.
    const vd::ini::Contents contents = vd::ini::Contents::read(file);
    const std::pair<const char*, const char*> keys[] = {
        {"", "lost"},       {"ab", "key"},     {"AB", "KEY"}, {"Ab", "n"},
        {"ab", "other"},    {"歌", "名"},      {"", ""},      {"列表总数", "任务总数"},
        {"missing", "key"}, {"ab", "missing"},
    };
    for (auto [section, key] : keys) {
        EXPECT_EQ(contents.text(section, key, "?"), vd::ini::readText(file, section, key, "?")) << section << key;
        EXPECT_EQ(contents.integer(section, key), vd::ini::readInt(file, section, key)) << section << key;
    }
    // When a key appears twice, the first one wins: " Key = v1 " comes before "key=v2".
    EXPECT_EQ(contents.text("ab", "key"), "v1");
    EXPECT_EQ(contents.integer("列表总数", "任务总数"), 3);
    EXPECT_EQ(vd::ini::Contents::read(dir.file("none.ini")).text("a", "b", "?"), "?");
}

TEST(Ini, WriteCreatesTheFileAndTheSection) {
    vd::test::TempDir dir;
    std::string file = dir.file("new.ini");
    ASSERT_TRUE(vd::ini::writeText(file, "系统", "dk", "42"));
    EXPECT_EQ(readAll(file), gbk("[系统]\r\ndk=42\r\n"));

    std::string bare = dir.file("bare.ini");
    writeAll(bare, "[a]\nx=1");  // no final line break
    ASSERT_TRUE(vd::ini::writeText(bare, "b", "y", "2"));
    // A file without a final line break gets one before the new section, and the added lines use
    // LF like the existing ones.
    EXPECT_EQ(readAll(bare), "[a]\nx=1\n[b]\ny=2\n");
}

TEST(Ini, AByteOrderMarkIsSkippedOnReadingAndKeptOnWriting) {
    vd::test::TempDir dir;
    const std::string mark = "\xEF\xBB\xBF";
    std::string file = dir.file("配置.ini");
    writeAll(file, mark + gbk("[系统]\r\nsn=123\r\n"));
    EXPECT_EQ(vd::ini::readInt(file, "系统", "sn"), 123);
    ASSERT_TRUE(vd::ini::writeText(file, "系统", "dk", "7"));
    EXPECT_EQ(readAll(file), mark + gbk("[系统]\r\nsn=123\r\ndk=7\r\n")) << "one section, the mark still first";

    std::string onlyMark = dir.file("empty.ini");
    writeAll(onlyMark, mark);
    // A file holding only the mark gets the section after the mark, in CRLF lines since there is
    // no line to follow.
    ASSERT_TRUE(vd::ini::writeText(onlyMark, "系统", "dk", "7"));
    EXPECT_EQ(readAll(onlyMark), mark + gbk("[系统]\r\ndk=7\r\n"));
}

TEST(Ini, RefusedWritesLeaveTheFileAsItWas) {
    vd::test::TempDir dir;
    std::string file = dir.file("a.ini");
    writeAll(file, "[a]\r\nx=1\r\n");
    // Each refused write returns false and leaves the bytes as they were: no GBK form, a line
    // break in the value, '=' in the key, a missing folder.
    EXPECT_FALSE(vd::ini::writeText(file, "a", "x", "😀"));         // no GBK form
    EXPECT_FALSE(vd::ini::writeText(file, "a", "x", "1\r\ny=2"));  // would add a line
    EXPECT_FALSE(vd::ini::writeText(file, "a", "k=v", "1"));
    EXPECT_FALSE(vd::ini::writeText(dir.file("no/such/dir.ini"), "a", "x", "1"));
    EXPECT_EQ(readAll(file), "[a]\r\nx=1\r\n");

    // A folder without write permission lets no new file be made in it, so the write must fail;
    // root skips the check.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {  // root may write anyway
        EXPECT_FALSE(vd::ini::writeText(file, "a", "x", "2"));
        EXPECT_EQ(readAll(file), "[a]\r\nx=1\r\n");
    }
    // Write access is restored for cleanup. After that only a.ini may remain, so no failed write
    // left a temporary file behind.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(Ini, TwoProcessesWritingOneFileKeepEachOthersKeys) {
    vd::test::TempDir dir;
    std::string file = dir.file("配置.ini");
    // 150 writes per process give many chances for one process's read-and-rewrite to overwrite the
    // other's keys.
    constexpr int kKeys = 150;
    auto writeKeys = [&](std::string_view section, const std::string& prefix) {
        bool ok = true;
        for (int i = 0; i < kKeys; ++i)
            ok = vd::ini::writeText(file, section, prefix + std::to_string(i), std::to_string(i)) && ok;
        return ok;
    };
    // The pipe holds the child until the parent writes a byte, so both loops start at about the
    // same time.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the other program, e.g. the launcher
        char go;
        // The child counts a failed start read as failure, and _exit skips the parent's gtest
        // teardown and exit handlers.
        bool ok = ::read(start[0], &go, 1) == 1 && writeKeys("系统", "launcher");
        ::_exit(ok ? 0 : 1);
    }
    ASSERT_EQ(::write(start[1], "x", 1), 1);
    EXPECT_TRUE(writeKeys("个人信息", "player"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(start[0]);
    ::close(start[1]);

    // A key that is missing or has the wrong value counts as lost, meaning one process's rewrite
    // dropped the other's write.
    int lost = 0;
    for (int i = 0; i < kKeys; ++i) {
        lost += vd::ini::readText(file, "系统", "launcher" + std::to_string(i)) != std::to_string(i);
        lost += vd::ini::readText(file, "个人信息", "player" + std::to_string(i)) != std::to_string(i);
    }
    EXPECT_EQ(lost, 0);
}

TEST(Ini, ReadersNeverSeeAHalfWrittenFile) {
    vd::test::TempDir dir;
    std::string file = dir.file("a.ini");
    // 4000 bytes of padding make each rewrite large, so a reader that caught the file mid-write
    // would miss the padding or the v line.
    const std::string padding(4000, 'p');
    ASSERT_TRUE(vd::ini::writeText(file, "s", "pad", padding));
    ASSERT_TRUE(vd::ini::writeText(file, "s", "v", "0"));

    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            // Read the raw file, as the other program does, not through our lock.
            std::string bytes = readAll(file);
            // Either part missing means the reader saw a truncated or empty file.
            if (bytes.find(padding) == std::string::npos || bytes.find("v=") == std::string::npos) ++bad;
        }
    });
    for (int i = 1; i <= 200; ++i) ASSERT_TRUE(vd::ini::writeText(file, "s", "v", std::to_string(i)));
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    // After all 200 writes, the last value is the one that stands.
    EXPECT_EQ(vd::ini::readInt(file, "s", "v"), 200);
}

}  // namespace
