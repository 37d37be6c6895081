/*
 * Handler<void(int, int), std::string_view> accepts either a callable that takes both integers and
 * the bytes, or a plain function of the two integers alone, which is called with the bytes left
 * out. A null function pointer of either shape, nullptr, or no argument gives a handler that tests
 * false.
 */
#include "net/handler.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using ReceiveHandler = vd::net::Handler<void(int, int), std::string_view>;

// A global, because a plain function pointer cannot capture the place to write its result.
int lastSum = 0;
void integersOnly(int a, int b) { lastSum = a + b; }

TEST(Handler, TakesAFunctionOfTheIntegersAloneOrOfWhatCameToo) {
    std::string seen;
    ReceiveHandler withBytes = [&](int a, int b, std::string_view bytes) {
        seen = std::to_string(a + b) + ":" + std::string(bytes);
    };
    ASSERT_TRUE(withBytes);
    withBytes(1, 2, "abc");
    EXPECT_EQ(seen, "3:abc");

    ReceiveHandler plain = integersOnly;
    ASSERT_TRUE(plain);
    plain(4, 5, "ignored");
    EXPECT_EQ(lastSum, 9);
}

TEST(Handler, NothingOrANullFunctionMakesAnEmptyHandler) {
    void (*none)(int, int) = nullptr;
    void (*noneWithBytes)(int, int, std::string_view) = nullptr;
    EXPECT_FALSE(ReceiveHandler());
    EXPECT_FALSE(ReceiveHandler(nullptr));
    EXPECT_FALSE(ReceiveHandler(none)) << "an empty handler is refused where one is needed, never called";
    EXPECT_FALSE(ReceiveHandler(noneWithBytes));
}

}  // namespace
