/*
 * Checks teletype output, the mouse driver's own state, and the key, mouse and retrace services on
 * a virtual clock. The teletype and mouse driver tests each build their own Video or Mouse and
 * share nothing. The others start with Fresh_Machine(), put keys, idle polls and mouse steps on
 * the host it returns where they need them, and then call platform::bios, which works on the
 * machine behind platform::pc(). Script steps are taken in order, so what one service call takes
 * decides what the next one finds. Results show in the returned values, the clock and the host's
 * counts of pictures and sleeps.
 */
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/runtime.h"
#include "platform/machine.h"
#include "support/fresh_machine.h"

namespace {

using platform::Video;

// A cell is two bytes, character then attribute, so a row of 80 cells is 160 bytes. These helpers
// follow the active page, not page 0.
uint8_t ch(const Video& v, int x, int y) { return v.page(v.active_page())[y * 160 + x * 2]; }
uint8_t attr(const Video& v, int x, int y) { return v.page(v.active_page())[y * 160 + x * 2 + 1]; }
void set_attr(Video& v, int x, int y, uint8_t a) { v.page(v.active_page())[y * 160 + x * 2 + 1] = a; }

TEST(Teletype, WritesKeepingTheAttributeAndWrapsAfterColumn79) {
    Video v;
    set_attr(v, 78, 3, 0x1E);
    v.set_cursor(0, 78, 3);
    v.teletype('A');
    v.teletype('B');
    EXPECT_EQ(ch(v, 78, 3), 'A');
    EXPECT_EQ(ch(v, 79, 3), 'B');
    EXPECT_EQ(attr(v, 78, 3), 0x1E);
    EXPECT_EQ(v.cursor(0).col, 0);
    EXPECT_EQ(v.cursor(0).row, 4);
}

TEST(Teletype, ControlCodesMoveWithoutWritingOthersShowTheirGlyph) {
    struct Case { uint8_t code; int col, row; bool writes; };
    // Only four codes act as controls: carriage return, line feed, backspace and bell. Escape is
    // not among them, so 0x1B is written as a glyph and moves the cursor on by one.
    const Case cases[] = {
        {0x0D, 0, 5, false}, {0x0A, 10, 6, false}, {0x08, 9, 5, false}, {0x07, 10, 5, false},
        {0x15, 11, 5, true}, {0x1B, 11, 5, true}, {0x00, 11, 5, true},
    };
    for (const auto& c : cases) {
        Video v;
        v.set_cursor(0, 10, 5);
        const bool bell = v.teletype(c.code);
        EXPECT_EQ(bell, c.code == 0x07);
        EXPECT_EQ(v.cursor(0).col, c.col) << int(c.code);
        EXPECT_EQ(v.cursor(0).row, c.row) << int(c.code);
        // A fresh page holds blanks, so a blank here proves that nothing was written. Code 0 is
        // stored as 0, which tells it apart from an untouched cell.
        EXPECT_EQ(ch(v, 10, 5), c.writes ? c.code : ' ') << int(c.code);
    }
    Video v;
    v.set_cursor(0, 0, 2);
    // Backspace stops at column 0 and does not go back to the row above.
    v.teletype(0x08);
    EXPECT_EQ(v.cursor(0).col, 0);
}

TEST(Teletype, ScrollingAtTheLastRowBringsInARowOfTheCursorCellsAttribute) {
    Video v;
    v.page(0)[0] = 'T';
    v.page(0)[160] = 'S';
    // Only the cursor's cell gets 0x4F, so finding it along the whole new row shows that the fill
    // came from that cell.
    set_attr(v, 5, 24, 0x4F);
    v.set_cursor(0, 5, 24);
    v.teletype(0x0A);
    EXPECT_EQ(ch(v, 0, 0), 'S');
    EXPECT_EQ(v.cursor(0).row, 24);
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(ch(v, x, 24), ' ');
        EXPECT_EQ(attr(v, x, 24), 0x4F);
    }
    // Wrapping off the bottom-right cell scrolls too, and the new row takes the
    // attribute of the cell the cursor wrapped to, as the BIOS reads it after the move.
    set_attr(v, 0, 24, 0x2A);
    // The two corners differ so that the test can tell which one was read: 0x5C would mean the
    // attribute was taken before the cursor moved, 0x2A after.
    set_attr(v, 79, 24, 0x5C);
    v.set_cursor(0, 79, 24);
    v.teletype('Z');
    EXPECT_EQ(ch(v, 79, 23), 'Z');
    EXPECT_EQ(attr(v, 79, 23), 0x5C) << "the written cell keeps its attribute";
    EXPECT_EQ(v.cursor(0).col, 0);
    EXPECT_EQ(v.cursor(0).row, 24);
    for (int x = 0; x < 80; ++x) EXPECT_EQ(attr(v, x, 24), 0x2A) << x;
}

TEST(Teletype, WorksOnTheActivePageOnly) {
    Video v;
    v.set_active_page(3);
    // Each page has its own cursor. Writing on page 3 must leave the one of page 0 where it was.
    v.set_cursor(3, 0, 0);
    v.teletype('X');
    EXPECT_EQ(v.page(3)[0], 'X');
    EXPECT_EQ(v.page(0)[0], ' ');
    EXPECT_EQ(v.cursor(0).col, 0);
}

TEST(MouseDriver, ShowCounterStartsHiddenAndNeverRisesAboveZero) {
    platform::Mouse m;
    EXPECT_FALSE(m.visible());
    m.show();
    EXPECT_TRUE(m.visible());
    // This extra show must not be counted, or the two hides below would end at -1 and a single
    // show would bring the pointer back.
    m.show();
    EXPECT_EQ(m.counter(), 0);
    m.hide();
    m.hide();
    EXPECT_EQ(m.counter(), -2);
    m.show();
    EXPECT_FALSE(m.visible());
    m.show();
    EXPECT_TRUE(m.visible());
}

TEST(MouseDriver, PositionsClampToTheVirtualScreen) {
    platform::Mouse m;
    m.set_position(700, 250);
    EXPECT_EQ(m.x(), 639);
    EXPECT_EQ(m.y(), 199);
    m.set_position(-5, -1);
    EXPECT_EQ(m.x(), 0);
    EXPECT_EQ(m.y(), 0);
}

TEST(Retrace, WaitsForTheNextRetraceOnTheVirtualClock) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    uint8_t* cell = platform::pc().video.page(0);
    const auto t0 = host.now();
    cell[0] = 'A';  // a picture that changes: no wait sleeps until input
    platform::bios::wait_retrace();
    const auto t1 = host.now();
    cell[0] = 'B';
    platform::bios::wait_retrace();
    const auto t2 = host.now();
    // The first wait may begin anywhere between two retraces, so it is only known to take some
    // time. It ends on a retrace, which makes the second exactly one period long.
    EXPECT_GT(t1, t0);
    EXPECT_EQ(t2 - t1, platform::kRetracePeriod);
}

TEST(Presenting, AsEveryWaitBeginsAndNeverWhileKeysAreTaken) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.type("ab").idle(3).type("c");  // two looks and one blocking read find nothing
    platform::pc().video.page(0)[0] = 'X';
    // Keys that wait are taken without a picture.
    ASSERT_TRUE(platform::bios::key_check());
    EXPECT_EQ(platform::bios::key_read().ch, 'a');
    ASSERT_TRUE(platform::bios::key_check());
    EXPECT_EQ(platform::bios::key_read().ch, 'b');
    EXPECT_EQ(host.presents(), 0);
    // A look that finds no key waits, and shows the picture first; so does
    // the next look, within the same retrace: a change is never held back.
    EXPECT_FALSE(platform::bios::key_check());
    // Asserted, because back() on an empty list of frames is undefined.
    ASSERT_EQ(host.presents(), 1);
    EXPECT_EQ(host.frames().back().ch(0, 0), 'X');
    platform::pc().video.page(0)[0] = 'Y';
    EXPECT_FALSE(platform::bios::key_check());
    EXPECT_EQ(host.presents(), 2);
    EXPECT_EQ(host.frames().back().ch(0, 0), 'Y');
    // A blocking read that has to wait shows the picture as it starts waiting.
    platform::pc().video.page(0)[0] = 'Z';
    EXPECT_EQ(platform::bios::key_read().ch, 'c');
    EXPECT_EQ(host.frames().back().ch(0, 0), 'Z');
    platform::pc().video.page(0)[0] = 'W';
    platform::bios::wait_retrace();
    EXPECT_EQ(host.frames().back().ch(0, 0), 'W');
}

TEST(KeyService, ALoopPacedByTheRetraceSleepsOnceAFrameAndAPollingLoopYieldsEveryPass) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.idle(100);
    uint8_t* cell = platform::pc().video.page(0);
    // Puts the clock on a retrace, so that the ten passes below measure as ten whole periods.
    platform::bios::wait_retrace();
    const int before = host.sleeps();
    const auto t0 = host.now();
    for (int i = 0; i < 10; ++i) {  // the main screen's pass, drawing something each time
        // The changing cell matters: with the screen as it was and no key found, the wait would
        // sleep until input instead of for one frame.
        ++cell[0];
        platform::bios::key_check();
        platform::bios::mouse_status();
        platform::bios::wait_retrace();
    }
    EXPECT_EQ(host.sleeps() - before, 10);
    EXPECT_EQ(host.now() - t0, 10 * platform::kRetracePeriod);

    const int polled = host.sleeps();
    const auto t1 = host.now();
    for (int i = 0; i < 10; ++i) {  // a dialog polling without waits
        ++cell[0];
        platform::bios::key_check();
    }
    // Ten polls give nine sleeps, as the first one follows the last retrace wait of the loop
    // above.
    EXPECT_EQ(host.sleeps() - polled, 9) << "the first poll after a retrace wait needs no yield";
    EXPECT_GT(host.now() - t1, 8 * platform::kRetracePeriod);
}

TEST(KeyService, PastedKeysEnterTheBufferOneAtATime) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.paste("C:\\X");
    // The check moves just the first of the four pasted keys, C, into the buffer. The others stay
    // queued outside it, out of reach of the flush.
    EXPECT_TRUE(platform::bios::key_check());
    EXPECT_EQ(platform::pc().keyboard.count(), 1);
    platform::bios::key_flush();
    // Emptying the buffer drops only the key that was in it.
    EXPECT_EQ(platform::bios::key_read().ch, ':');
    EXPECT_EQ(platform::bios::key_read().ch, '\\');
    EXPECT_EQ(platform::bios::key_read().ch, 'X');
}

TEST(KeyService, TerminationMakesAWaitForAKeyEndWithEsc) {
    Fresh_Machine();
    platform::request_termination();
    const platform::KeyStroke k = platform::bios::key_read();
    // Leaves no request pending behind this test; one that stayed set would end later waits for a
    // key as well.
    platform::clear_termination_request();
    EXPECT_EQ(k.ch, 0x1B);
    EXPECT_EQ(k.scan, 0x01);
}

TEST(ScriptedHost, FailsClearlyWhenTheScriptRunsOut) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.type("a");
    EXPECT_EQ(platform::bios::key_read().ch, 'a');
    EXPECT_THROW(platform::bios::key_read(), platform::scripted::ScriptError);
    // A loop that polls on for ever with nothing to take fails as well.
    host.move(1, 1);
    EXPECT_THROW(
        {
            for (;;) platform::bios::key_check();
        },
        platform::scripted::ScriptError);
}

TEST(ScriptedHost, KeysGoToKeyReadsAndMouseStepsToMouseReads) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.move(10, 5).type("q").press(1);
    // The q is already in the script but behind the move, and a key look does not reach past it.
    // The mouse read takes the move, column 10 * 8 = 80, and so frees the key.
    EXPECT_FALSE(platform::bios::key_check());  // the move waits for a mouse read
    EXPECT_EQ(platform::bios::mouse_status().x, 80);
    EXPECT_TRUE(platform::bios::key_check());
    EXPECT_EQ(platform::bios::key_read().ch, 'q');
    EXPECT_EQ(platform::bios::mouse_status().buttons, 1);
}

TEST(ScriptedHost, ReadingAKeyThatWaitsTakesNothingMoreFromTheScript) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.type("a").move(5, 5).type("b");
    ASSERT_TRUE(platform::bios::key_check());
    EXPECT_EQ(platform::bios::key_read().ch, 'a');
    // 320 is where the mouse starts; a move that had been taken would have left 5 * 8 = 40.
    EXPECT_EQ(platform::pc().mouse.x(), 320) << "the move belongs to the next mouse read";
    EXPECT_EQ(host.events_left(), 2u);
}

TEST(ScriptedHost, ABlockingKeyReadTakesTheMouseStepsBeforeTheKey) {
    platform::scripted::ScriptedHost& host = Fresh_Machine();
    host.press(1).release().move(3, 4).type("x");
    // A blocking read cannot stop at mouse steps as a look does, or it would never get to the key.
    // It applies all three on the way: the button ends up released and x is 3 * 8 = 24.
    EXPECT_EQ(platform::bios::key_read().ch, 'x');
    EXPECT_EQ(platform::pc().mouse.x(), 24);
    EXPECT_EQ(platform::pc().mouse.buttons(), 0);
}

}  // namespace
