// Mouse reports entering the driver's state at the pace the program reads it.
#include <gtest/gtest.h>

#include "platform/terminal/mouse_feed.h"

namespace {

using namespace platform;
using namespace platform::term;
using std::chrono::milliseconds;

InputEvent report(int col, int row, uint8_t buttons) {
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.col = col;
    e.row = row;
    e.buttons = buttons;
    return e;
}

struct Driver {
    Mouse mouse;
    MouseFeed feed;
    Layout layout = term::layout(80, 25);
    Clock::time_point now{};

    // The whole batch goes in before the single apply, as when one read brings several reports.
    // looked() is not called here, so a press put into the mouse stays unseen until poll(), and
    // that holds back the release behind it.
    void arrive(std::initializer_list<InputEvent> reports) {
        for (const InputEvent& r : reports) feed.add(r, mouse, now);
        feed.apply(mouse, layout, now);
    }
    // What a program polling the mouse once per pass sees on its next pass.
    std::string poll() {
        // Apply must come before looked(). The other way round, a press that no poll had returned
        // would count as seen, and its release would overwrite it in the same pass.
        feed.apply(mouse, layout, now);
        feed.looked();
        return std::to_string(mouse.x() / 8) + "," + std::to_string(mouse.y() / 8) + " b" +
               std::to_string(mouse.buttons());
    }
};

TEST(TerminalMouse, AClickInOneReadIsSeenPressedThenReleased) {
    Driver d;
    d.arrive({report(5, 6, 1), report(5, 6, 0)});
    EXPECT_EQ(d.poll(), "5,6 b1");
    EXPECT_EQ(d.poll(), "5,6 b0");
    EXPECT_EQ(d.feed.queued(), 0u);
}

TEST(TerminalMouse, MovesFollowAtOnceAndKeepTheReleaseWhereItHappened) {
    Driver d;
    d.arrive({report(1, 1, 0), report(2, 2, 0), report(3, 3, 0)});
    EXPECT_EQ(d.feed.queued(), 0u);
    EXPECT_EQ(d.poll(), "3,3 b0");
    // Press, release at 4,4, then the mouse moves on before the program looks.
    d.arrive({report(4, 4, 1), report(4, 4, 0), report(9, 9, 0), report(10, 10, 0)});
    EXPECT_EQ(d.feed.queued(), 2u) << "the moves after the release are one";
    EXPECT_EQ(d.poll(), "4,4 b1");
    // The poll above marked the press as seen, so the queue may move on. Both waiting entries have
    // no button down, so one apply takes them together.
    d.feed.apply(d.mouse, d.layout, d.now);
    EXPECT_EQ(d.mouse.x() / 8, 10) << "the release and the moves after it follow together";
    EXPECT_EQ(d.poll(), "10,10 b0");
}

TEST(TerminalMouse, AProgramNotReadingTheMouseFindsTheLatestState) {
    Driver d;
    d.arrive({report(1, 1, 1)});
    d.arrive({report(1, 1, 0), report(2, 2, 1), report(2, 2, 0), report(3, 3, 2)});
    EXPECT_EQ(d.mouse.buttons(), 1) << "held back while the press is unseen";
    // A wait of exactly kUnseenHold is enough to give up on the unseen press.
    d.now += MouseFeed::kUnseenHold;
    EXPECT_EQ(d.poll(), "3,3 b2") << "stale clicks are not replayed";
}

// Wheel notches reach the driver's counter however the moves around them are
// merged, and reading the counter clears it.
TEST(TerminalMouse, WheelNotchesAddUpInTheDriversCounter) {
    Driver d;
    InputEvent down = report(4, 4, 0);
    down.wheel = 1;
    InputEvent up = report(6, 4, 1);
    up.wheel = -1;
    // With no button down in any of the four, they merge: the last position wins and the notches
    // add up, 1 + 1 + 0 + 1 = 3.
    d.arrive({down, down, report(5, 4, 0), down});
    EXPECT_EQ(d.poll(), "4,4 b0");
    EXPECT_EQ(d.mouse.take_wheel(), 3);
    EXPECT_EQ(d.mouse.take_wheel(), 0) << "read once";
    d.arrive({report(6, 4, 1), up, report(6, 4, 0)});
    EXPECT_EQ(d.poll(), "6,4 b1");
    EXPECT_EQ(d.mouse.take_wheel(), -1) << "a notch while the button is held comes with it";
    EXPECT_EQ(d.poll(), "6,4 b0");
    // The counter stops at its limit; wrapping round would leave 300 - 256 = 44.
    for (int i = 0; i < 300; ++i) d.mouse.turn_wheel(1);
    EXPECT_EQ(d.mouse.take_wheel(), 127) << "the counter is a signed byte";
}

TEST(TerminalMouse, PositionsAreMeasuredFromTheCentredScreen) {
    Driver d;
    d.layout = term::layout(100, 30);
    d.arrive({report(10, 2, 0)});
    EXPECT_EQ(d.poll(), "0,0 b0");
    d.arrive({report(5, 1, 0)});
    EXPECT_EQ(d.poll(), "0,0 b0") << "the margin clamps to the screen's edge";
    // Column 99 - 10 = 89 gives x 712, held to 639, which is cell 79; row 29 - 2 = 27 gives y 216,
    // held to 199, cell 24.
    d.arrive({report(99, 29, 0)});
    EXPECT_EQ(d.poll(), "79,24 b0");
}

}  // namespace
