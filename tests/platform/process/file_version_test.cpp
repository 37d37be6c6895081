#include "platform/process/file_version.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace vd;

TEST(FileVersion, ReadFromTheMarkerAmongTheBytes) {
    test::TempDir dir;
    const std::string junk(100000, '\x7f');
    const std::string opening = process::versionMarker("").substr(0, process::versionMarker("").size() - 1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* version;
    };
    const Case cases[] = {
        {"marked", junk + process::versionMarker("2.0.0.7") + junk, "2.0.0.7"},
        {"at the very end", junk + process::versionMarker("1.0.0.1"), "1.0.0.1"},
        {"unmarked", junk + "VEDODOR 2.0.0.7" + junk, ""},
        {"empty", "", ""},
        // An opening without a well-formed version is skipped, and the search goes on.
        {"opening alone", junk + opening + "\x01\x02" + process::versionMarker("3.1"), "3.1"},
        {"no closing", junk + opening + "9.9.9.9" + junk, ""},
        {"empty version", junk + opening + "]" + junk, ""},
        {"too long", junk + process::versionMarker(std::string(65, '1')) + junk, ""},
    };
    for (const Case& c : cases) {
        test::writeAll(dir.file(c.name), c.bytes);
        EXPECT_EQ(process::fileVersion(dir.file(c.name)), c.version) << c.name;
    }
    EXPECT_EQ(process::fileVersion(dir.file("missing")), "");
    EXPECT_EQ(process::fileVersion(dir.path()), "") << "a folder";
}

// The reader's own program holds the reader, not a marker: it must not find
// the text it searches for among its own bytes.
TEST(FileVersion, AProgramWithTheReaderButNoMarkerHasNoVersion) {
    EXPECT_EQ(process::fileVersion("/proc/self/exe"), "");
}

}  // namespace
