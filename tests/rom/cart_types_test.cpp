// What the table of types gives beside its rows: sizes as every line shows them.
#include <gtest/gtest.h>

#include "rom/cart_types.h"

namespace {

TEST(Grouped, ThousandsApartAtEveryThirdDigitFromTheRight) {
    struct Case { std::uint64_t value; const char* text; };
    const Case cases[] = {{0, "0"},          {999, "999"},         {1000, "1,000"},
                          {65535, "65,535"}, {100002, "100,002"}, {4294967295u, "4,294,967,295"},
                          {4294967296ull, "4,294,967,296"}};
    for (const Case& c : cases) EXPECT_EQ(rom::grouped(c.value), c.text) << c.value;
}

}  // namespace
