#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

TEST(Keyboard, HoldsFifteenKeysAndDropsTheSixteenth) {
    platform::Keyboard kb;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.push({static_cast<uint8_t>('a' + i), 0x1E}));
    EXPECT_FALSE(kb.push({'z', 0x2C}));
    EXPECT_EQ(kb.count(), 15);
    EXPECT_EQ(kb.pop().ch, 'a');
    kb.flush();
    EXPECT_FALSE(kb.available());
    EXPECT_EQ(kb.head(), kb.tail());
}

}  // namespace
