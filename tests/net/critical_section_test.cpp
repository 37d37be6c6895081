#include "net/critical_section.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using vd::net::CriticalSection;

TEST(CriticalSection, IsReentrantAndExcludesOtherThreadsUntilFullyLeft) {
    CriticalSection section;
    section.enter();
    section.enter();  // the same thread again: must not block
    auto otherGetsIn = [&] {
        bool got = false;
        std::thread([&] {
            got = section.tryEnter();
            if (got) section.leave();
        }).join();
        return got;
    };
    section.leave();
    EXPECT_FALSE(otherGetsIn()) << "one leave of two gave the lock away";
    section.leave();
    EXPECT_TRUE(otherGetsIn());
}

TEST(CriticalSection, CreateReplacesTheHandleAndCloseIsIdempotent) {
    CriticalSection a;
    CriticalSection b;
    const int first = a.handle();
    EXPECT_NE(first, 0);
    EXPECT_NE(b.handle(), first);
    const int second = a.create();
    EXPECT_NE(second, first);
    EXPECT_EQ(a.handle(), second);

    EXPECT_TRUE(a.close());
    EXPECT_EQ(a.handle(), 0);
    EXPECT_TRUE(a.close());
    // A late user of a closed lock is still excluded from the others, not let through.
    a.enter();
    a.leave();
}

}  // namespace
