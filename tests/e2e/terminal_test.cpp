// The terminal backend end to end: programs in a pseudo-terminal, read back
// through libvterm as the user's terminal would show them.
#include <gtest/gtest.h>

#include <csignal>

#include "support/vterm_session.h"

namespace {

// The harness itself, on a shell that writes known colours: if this fails,
// the backend tests below would fail for the wrong reason.
TEST(VtermHarness, ReadsTextColoursAndExitStatus) {
    VtermSession s;
    ASSERT_TRUE(s.start({"/bin/sh", "-c", "printf 'ab\\033[34;41mC\\033[5;93;104mD\\033[0m\\342\\225\\220'; exit 3"},
                        {}, "", 20, 4));
    ASSERT_EQ(s.wait_exit(), 3);
    EXPECT_EQ(s.text(0, 0, 5), "abCD═") << s.dump();
    EXPECT_EQ(s.cell(0, 0).fg, VtermSession::kDefaultColour);
    EXPECT_EQ(s.cell(2, 0).fg, 4);
    EXPECT_EQ(s.cell(2, 0).bg, 1);
    EXPECT_FALSE(s.cell(2, 0).blink);
    EXPECT_EQ(s.cell(3, 0).fg, 11);
    EXPECT_EQ(s.cell(3, 0).bg, 12);
    EXPECT_TRUE(s.cell(3, 0).blink);
    EXPECT_EQ(s.cell(4, 0).ch, U'═');
}

TEST(VtermHarness, InputReachesTheChildAndSignalsShowInTheStatus) {
    VtermSession s;
    ASSERT_TRUE(s.start({"/bin/sh", "-c", "stty raw -echo; head -c 5 | od -An -tx1; sleep 30"}, {}, "", 40, 5));
    s.drain(std::chrono::milliseconds(200));
    s.send("\x1b[A");
    s.click(0, 0);  // 9 bytes of press, but head stops at 5 in total
    ASSERT_TRUE(s.wait_contains("1b 5b 41 1b 5b")) << s.dump();
    ::kill(s.pid(), SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
}

}  // namespace
