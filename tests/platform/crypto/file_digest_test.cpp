#include "platform/crypto/file_digest.h"

#include "tests/support/fifo_watch.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vd::test {
namespace {

// Only a regular file has a digest; a FIFO with no writer has none, at once.
TEST(FileDigest, ARegularFileHasItsDigestAndNothingElseHasOne) {
    TempDir dir;
    writeAll(dir.file("abc"), "abc");
    EXPECT_EQ(crypto::sha256OfFile(dir.file("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(crypto::sha256OfFile(dir.file("missing")), "");
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_EQ(crypto::sha256OfFile(dir.file("folder")), "");
    FifoWatch fifo(dir.file("fifo"));
    EXPECT_EQ(crypto::sha256OfFile(fifo.path()), "");
    EXPECT_TRUE(fifo.neverWaitedOn()) << "a FIFO with no writer fails at once";
}

}  // namespace
}  // namespace vd::test
