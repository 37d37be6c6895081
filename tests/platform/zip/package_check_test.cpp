/*
 * Checks zip::packageIsIntact against a three-byte file using a table of PackageCheck values, each
 * case named by what it tries. It also checks a path that does not exist. Together the cases pin
 * down the expected answer for the announced size, the finished size and an optional digest.
 */
#include "platform/zip/package_check.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;

TEST(PackageCheck, SizeAndOptionalDigest) {
    test::TempDir dir;
    test::writeAll(dir.file("p.zip"), "abc");
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // SHA-256 of "abc"
    struct Case {
        const char* what;
        zip::PackageCheck check;
        bool intact;
    };
    // Going by the names, the first field is the announced size (0 means none) and the second is
    // what the transfer finished with, which must be nonzero and equal the file's 3 bytes. A
    // digest may differ in letter case and surrounding blanks; any other difference, including a
    // prefix, fails.
    const Case cases[] = {
        {"as announced", {3, 3, ""}, true},
        {"no size announced", {0, 3, ""}, true},
        {"shorter than announced", {4, 3, ""}, false},
        {"file differs from the transfer", {2, 2, ""}, false},
        {"nothing finished", {0, 0, ""}, false},
        {"digest fits", {3, 3, digest}, true},
        {"digest in capitals with blanks",
         {3, 3, " BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD "},
         true},
        {"another digest", {3, 3, std::string(64, '0')}, false},
        {"malformed digest", {3, 3, "sha256:abc"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(zip::packageIsIntact(dir.file("p.zip"), c.check), c.intact) << c.what;
    // A missing file fails even with sizes that pass for the real file.
    EXPECT_FALSE(zip::packageIsIntact(dir.file("missing.zip"), {0, 3, ""}));
}

}  // namespace
