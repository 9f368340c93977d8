#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "support/fresh_machine.h"

namespace {

// The program carries no host of its own: asking for one that was never
// installed is a fault that must show at once, not a silent stand-in.
TEST(RuntimeDeathTest, AskingForAHostBeforeOneIsInstalledAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::install_host(nullptr);
            platform::host();
        },
        "no host is installed");
}

TEST(Runtime, AnInstalledHostIsTheOneInUse) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    EXPECT_TRUE(platform::host_installed());
    EXPECT_EQ(&platform::host(), &host);
}

}  // namespace
