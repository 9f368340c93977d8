/*
 * Drives the main loop with scripted mouse and keyboard input and checks the settings, the screen
 * cells and the terminal state it leaves. A test first queues steps on the scripted host, with its
 * checks queued among them as callbacks, and then starts the program, which uses up the script as
 * it polls for input. The settings are globals shared with the program, so table-driven tests call
 * Restart before each case and only then write the values the case starts from. A script must also
 * bring the program to an end, usually through Then_Quit, before the exit code can be compared.
 * Unless a case says otherwise, it starts at selection (1, 9) with LPT 1, Fast Transfer on and the
 * other options off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/app_support.h"
#include "app/mainloop.h"
#include "app/mainscreen.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "console/input.h"
#include "platform/keymap.h"

namespace {

namespace keys = platform::keys;
using app_test::Attr;
using app_test::Ch;
using app_test::Text;

// Adds short forms for queueing input and checks to the shared fixture. Select is the exception:
// it writes the globals at once, while the others take effect only when the script is played.
class MainLoop : public app_test::Front {
protected:
    // Runs f once the passes that took the steps so far are over (a pass may
    // look at the script twice: once for a key, once for the mouse).
    MainLoop& Check(std::function<void()> f) {
        // f is stored here and called during the run, so whatever it captures by reference must
        // still exist when Run is called. A loop that queues checks for one later run has to
        // capture its loop variable by value.
        host().idle(3).call(std::move(f));
        return *this;
    }
    // The button bits are 1 for left, 2 for right and 4 for middle; they can be added, so 3
    // presses left and right together.
    void Click(int col, int row, uint8_t bits = 1) { host().move(col, row).press(bits).release(); }
    // Keys for the main loop, one pass each: the idle step keeps the mouse
    // steps that follow for the passes after the key's.
    void Keys(std::initializer_list<platform::KeyStroke> strokes) {
        for (const platform::KeyStroke& k : strokes) host().key(k).idle(1);
    }
    // Queues one key and one pass per character. The cast keeps a character above 127 from turning
    // negative where char is signed.
    void Type(const char* text) {
        for (; *text; ++text) Keys({keys::for_char(static_cast<uint8_t>(*text))});
    }
    // Sets the selection without going through the loop, so no movement rule is applied and even
    // an excluded type can be the starting point. Call it after Restart and before Run.
    void Select(BYTE col, BYTE row) {
        BankCol = col;
        BankRow = row;
    }
};

// The selection rules, with and without Dev OS: wrapping between the
// columns, the empty slot and the four types Dev OS cannot send.
TEST_F(MainLoop, MovementRules) {
    // A starting selection and Dev OS state, one key, and the selection expected after it. Column
    // 0 holds the 2600 types and column 1 the 7800 types; rows run from 0 to 9.
    struct Case {
        int col, row;
        BYTE devos;
        platform::KeyStroke key;
        int want_col, want_row;
    };
    // In column 1, row 8 is the empty slot, and Dev OS also rules out rows 3, 4, 5 and 7. So Up
    // from (1, 9) stops at row 7 with Dev OS off and at row 6 with it on. Left and Right keep the
    // row if they can and otherwise go on downwards: Right from (0, 4) with Dev OS on meets rows 4
    // and 5 and ends at (1, 6).
    const Case cases[] = {
        {0, 0, 0, keys::Up, 1, 9},    {1, 9, 0, keys::Down, 0, 0},   {0, 9, 0, keys::Down, 1, 0},
        {1, 0, 0, keys::Up, 0, 9},    {0, 3, 0, keys::Down, 0, 4},   {0, 4, 0, keys::Up, 0, 3},
        {1, 9, 0, keys::Up, 1, 7},    {1, 9, 1, keys::Up, 1, 6},     {1, 7, 0, keys::Down, 1, 9},
        {1, 2, 0, keys::Down, 1, 3},  {1, 2, 1, keys::Down, 1, 6},   {1, 6, 1, keys::Up, 1, 2},
        {0, 8, 0, keys::Right, 1, 9}, {0, 8, 0, keys::Left, 1, 9},   {0, 4, 1, keys::Right, 1, 6},
        {0, 7, 1, keys::Right, 1, 9}, {0, 4, 0, keys::Right, 1, 4},  {1, 5, 0, keys::Left, 0, 5},
        {1, 9, 0, keys::Home, 0, 0},  {0, 3, 0, keys::End, 1, 9},
        // Dev OS on: the excluded 7800 types are stepped over in every direction.
        {1, 6, 1, keys::Down, 1, 9},  {0, 3, 1, keys::Right, 1, 6}, {0, 5, 1, keys::Left, 1, 6},
        {0, 6, 1, keys::Right, 1, 6}, {0, 8, 1, keys::Right, 1, 9}, {1, 0, 1, keys::Up, 0, 9},
        {0, 9, 1, keys::Down, 1, 0},  {1, 9, 1, keys::Down, 0, 0},  {0, 0, 1, keys::Up, 1, 9},
        {1, 9, 1, keys::Home, 0, 0},  {0, 5, 1, keys::End, 1, 9},
        // The keypad's digits with Num Lock on move like the arrows.
        {0, 5, 0, {'8', 0x48}, 0, 4}, {0, 5, 0, {'2', 0x50}, 0, 6}, {0, 5, 0, {'6', 0x4D}, 1, 5},
        {0, 5, 0, {'7', 0x47}, 0, 0}, {0, 5, 0, {'1', 0x4F}, 1, 9},
        // Keys that are not movement keys move nothing.
        {0, 5, 0, keys::PgDn, 0, 5},  {0, 5, 0, {'x', 0x2D}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from (" + std::to_string(c.col) + ", " + std::to_string(c.row) + "), Dev OS " +
                     std::to_string(c.devos) + ", scan " + std::to_string(c.key.scan));
        // Restart comes before the assignments, so that the case's own selection and Dev OS state
        // are the ones the run begins with.
        Restart();
        Select(static_cast<BYTE>(c.col), static_cast<BYTE>(c.row));
        DevOS1 = c.devos;
        Keys({c.key});
        Check([&] {
            EXPECT_EQ(BankCol, c.want_col);
            EXPECT_EQ(BankRow, c.want_row);
            // The arrow stands at column 1 or 48 and five rows below the entry's number, so entry
            // (1, 9) has it at (48, 14). Together with the type code below, this shows that the
            // screen followed the globals.
            EXPECT_EQ(Text(c.want_col * 47 + 1, c.want_row + 5, 2), "->");
            EXPECT_EQ(Text(34, 17, 4), std::string(Bank_Mode_Code(c.want_col, c.want_row)));
        });
        // Queues the steps that leave the program; Run then plays the whole script, including the
        // checks queued above, and returns the exit code.
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// The pointer's position is in pixels, eight to a text cell, so cell (45, 12) is read back as
// (360, 96).
TEST_F(MainLoop, StartsWithThePointerShownAtTheCentreAndBlinkingOn) {
    Check([] {
        EXPECT_TRUE(platform::pc().mouse.visible());
        EXPECT_EQ(platform::pc().mouse.x(), 45 * 8);
        EXPECT_EQ(platform::pc().mouse.y(), 12 * 8);
        EXPECT_TRUE(platform::pc().video.blink());
        EXPECT_FALSE(platform::pc().video.cursor_visible());
        EXPECT_EQ(Text(6, 0, 21), "Tolvane - Version 1.0");
        EXPECT_EQ(TolvaneCtrl, 0);
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    // These run after the program has ended: the text cursor is back, and blinking and the mouse
    // pointer are off again.
    EXPECT_TRUE(platform::pc().video.cursor_visible());
    EXPECT_FALSE(platform::pc().video.blink());
    EXPECT_FALSE(platform::pc().mouse.visible());
}

// A press in the grid only notes the row; the release selects, and only on
// the row and column of the press.
TEST_F(MainLoop, GridSelectsOnReleaseOverThePressedEntry) {
    // The script is a function, because the cases differ in their sequence of moves and presses
    // and not just in a position. An expected (1, 9) means that the starting selection was kept.
    struct Case {
        const char* name;
        std::function<void(platform::scripted::ScriptedHost&)> script;
        BYTE devos;
        int want_col, want_row;
    };
    // A screen row is the entry's row plus 5, so a click at (10, 8) selects (0, 3). A press let go
    // outside the grid stays noted: coming back to its row selects it even with no button down,
    // but passing over another row first drops it. In the Dev OS case the noted entry (1, 5)
    // becomes excluded before the pointer returns, so it must not be selected.
    const Case cases[] = {
        {"click on a 2600 row", [](auto& h) { h.click(10, 8); }, 0, 0, 3},
        {"click on a 7800 row", [](auto& h) { h.click(60, 6); }, 0, 1, 1},
        {"click right on the grid's far edge", [](auto& h) { h.click(77, 11); }, 0, 1, 6},
        {"right button", [](auto& h) { h.click(42, 14, 2); }, 0, 0, 9},
        {"released on another row", [](auto& h) { h.move(10, 8).press().move(10, 9).release(); }, 0, 1, 9},
        {"released in the other column", [](auto& h) { h.move(10, 8).press().move(60, 8).release(); }, 0, 1, 9},
        {"released outside, back on the row later",
         [](auto& h) { h.move(10, 8).press().move(10, 20).release().move(11, 8); }, 0, 0, 3},
        {"released outside, back on another row later",
         [](auto& h) { h.move(10, 8).press().move(10, 20).release().move(11, 9).move(11, 8); }, 0, 1, 9},
        {"the empty 7800 slot", [](auto& h) { h.click(60, 13); }, 0, 1, 9},
        {"a greyed 7800 type with Dev OS on", [](auto& h) { h.click(60, 8); }, 1, 1, 9},
        {"an available 7800 type with Dev OS on", [](auto& h) { h.click(60, 11); }, 1, 1, 6},
        {"a 2600 type with Dev OS on", [](auto& h) { h.click(5, 12); }, 1, 0, 7},
        {"a press on a greyed 7800 type left pending while Dev OS goes on",
         [](auto& h) { h.move(60, 10).press().move(60, 20).release().move(10, 17).press().release().move(60, 10); },
         0, 1, 9},
        {"between the columns", [](auto& h) { h.click(45, 8); }, 0, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        DevOS1 = c.devos;
        c.script(host());
        Check([&] {
            EXPECT_EQ(BankCol, c.want_col);
            EXPECT_EQ(BankRow, c.want_row);
            // 255 stands for no noted press. A row left here could be selected by a later move
            // over the grid, so each script has to end with it cleared, whether it selected
            // anything or not.
            EXPECT_EQ(BankModeSelected, 255) << "a press is left pending";
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// Cell (60, 13) is entry (1, 8). The check runs while the button is still down, so it shows that
// the press itself is not noted, not merely that the release cleared it.
TEST_F(MainLoop, PressOnTheEmptySlotLeavesNoPendingPress) {
    host().move(60, 13).press();
    Check([] { EXPECT_EQ(BankModeSelected, 255); });
    host().release();
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

// A left click steps the selection forward and a right click steps it back, by the same rules as
// the keys that skip the empty slot.
TEST_F(MainLoop, TypeCodeFieldStepsOncePerClick) {
    struct Case { const char* name; uint8_t bits; int polls_held; int want_col, want_row; };
    // From (1, 9), forward wraps to (0, 0), and back passes row 8 and lands on (1, 7). If a held
    // button repeated, 30 polls would carry the selection well past these.
    const Case cases[] = {
        {"left click", 1, 0, 0, 0},      // (1, 9) steps forward and wraps
        {"right click", 2, 0, 1, 7},     // back over the empty slot
        {"left held", 1, 30, 0, 0},      // holding does not repeat
        {"right held", 2, 30, 1, 7},
        {"both buttons", 3, 0, 1, 9},    // neither button alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        host().move(30, 17).press(c.bits);
        if (c.polls_held > 0) host().idle(c.polls_held);
        host().release();
        Check([&] {
            EXPECT_EQ(BankCol, c.want_col);
            EXPECT_EQ(BankRow, c.want_row);
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// Each zone names the setting it changes through a pointer and the cells where its value is drawn,
// which lets one loop cover all four options.
TEST_F(MainLoop, OptionClicksToggleAndRedraw) {
    struct Zone { const char* name; int col, row; BYTE* value; int field_col, field_row; const char* on; };
    const Zone zones[] = {
        {"Read Mode", 42, 17, &ReadMode, 52, 17, "  Bank  "},
        {"Read Mode, far edge", 59, 17, &ReadMode, 52, 17, "  Bank  "},
        {"Write Addr", 41, 19, &WriteMode, 52, 19, " Custom "},
        {"Double Write", 5, 21, &double_bank, 18, 21, " YES "},
        {"Fast Transfer", 22, 19, &fast_transfert, 18, 19, " YES "},
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        Restart();
        // Read right after Restart, before the script runs, so it is the starting value: 1 for
        // Fast Transfer and 0 for the others.
        const BYTE before = *z.value;
        host().move(z.col, z.row).press().idle(20).release();
        Check([&] {
            // The button is held for 20 polls, so a toggle on each poll would show up here or in
            // the text.
            EXPECT_EQ(*z.value, before ^ 1) << "one toggle per press";
            // Compares two truths: the field must show its on text exactly when the setting is 1.
            // Fast Transfer starts on, so after its first click the text must not be YES.
            EXPECT_EQ(Text(z.field_col, z.field_row, static_cast<int>(std::strlen(z.on))) == z.on, *z.value == 1);
        });
        // The second click has to bring the starting value back, which also shows that the release
        // made the control ready for another press.
        Click(z.col, z.row);
        Check([&] { EXPECT_EQ(*z.value, before); });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// With Dev OS on, the locked options and the Bank and Address fields ignore
// clicks, while Dev OS, the grid, the port, the buttons and the label work.
// The latch: once a press has been taken (by a control, or by nothing on the
// left button), dragging it over other controls does nothing until release.
TEST_F(MainLoop, AHeldPressActsOnNoOtherControl) {
    // A press at the first position, a drag to the second with the button still down, and the
    // release there.
    struct Case { const char* name; int from_col, from_row, to_col, to_row; uint8_t bits; };
    const Case cases[] = {
        {"Read Mode dragged onto Write Addr", 50, 17, 50, 19, 1},
        {"LPT Port dragged onto Dev OS", 50, 21, 10, 17, 1},
        {"the background dragged onto Fast Transfer", 2, 23, 10, 19, 1},
        {"the background dragged onto the type code", 2, 23, 30, 17, 1},
        {"the grid dragged onto Double Write", 10, 8, 10, 21, 2},
        {"the command-line label dragged onto Reset LPT", 40, 24, 70, 21, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The polls before the move let the first control take the press, and those after it give
        // the second control time to react wrongly before the button goes up.
        host().move(c.from_col, c.from_row).press(c.bits).idle(3).move(c.to_col, c.to_row).idle(3).release();
        Check([&] {
            // Only what the second controls would change is checked. Read Mode, the port and the
            // command-line echo are left out, because the press at the starting position may
            // rightly change them. The beep count stands for Reset LPT.
            EXPECT_EQ(WriteMode, 0);
            EXPECT_EQ(DevOS1, 0);
            EXPECT_EQ(fast_transfert, 1);
            EXPECT_EQ(double_bank, 0);
            EXPECT_EQ(BankRow, 9);
            EXPECT_EQ(host().beeps(), 0);
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

TEST_F(MainLoop, DevOsLocksItsOptions) {
    // Writing the global skips what a click on Dev OS does to the other options, so the test sees
    // the locks alone.
    DevOS1 = 1;
    std::strcpy(Bank, "12");
    // In order: Read Mode, Write Addr, Double Write, Fast Transfer, Bank and Address. If the Bank
    // editor opened, the 7 and Enter would turn 12 into 07; on the main screen both keys do
    // nothing.
    for (auto [col, row] : {std::pair{50, 17}, {50, 19}, {10, 21}, {10, 19}, {30, 19}, {30, 21}}) {
        Click(col, row);
        Type("7");  // an editor that opened would take these
        Keys({keys::Enter});
    }
    Check([] {
        EXPECT_EQ(ReadMode, 0);
        EXPECT_EQ(WriteMode, 0);
        EXPECT_EQ(double_bank, 0);
        EXPECT_EQ(fast_transfert, 1);  // as loaded: switching Dev OS on is what clears it
        EXPECT_STREQ(Bank, "12");
        EXPECT_STREQ(Address, "F000");
    });
    // These controls stay usable under Dev OS: the port goes from 1 to 2, the grid click picks (1,
    // 1), a 7800 type that Dev OS allows, and the label turns the echo on.
    Click(50, 21);  // LPT Port
    Click(60, 6);   // grid
    Click(40, 24);  // command-line label
    Check([] {
        EXPECT_EQ(LPT, 2);
        EXPECT_EQ(BankCol, 1);
        EXPECT_EQ(BankRow, 1);
        EXPECT_EQ(CommandLine, 1);
    });
    // The Address field ignored a click earlier in this same run; once Dev OS is off, it must open
    // and take the four digits.
    Click(10, 17);  // Dev OS off again
    Click(30, 21);
    Type("1234");
    Keys({keys::Enter});
    Check([] {
        EXPECT_EQ(DevOS1, 0);
        EXPECT_STREQ(Address, "1234");
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

// Starts from an excluded type with the three options that are normally off switched on, so each
// thing that Dev OS clears has something to lose.
TEST_F(MainLoop, SwitchingDevOsOnClearsOptionsAndMovesAnExcludedType) {
    Select(1, 5);  // Super Game 64K
    double_bank = 1;
    ReadMode = 1;
    WriteMode = 1;
    host().move(7, 17).press().idle(10).release();
    Check([] {
        EXPECT_EQ(DevOS1, 1);
        EXPECT_EQ(fast_transfert, 0);
        EXPECT_EQ(double_bank, 0);
        EXPECT_EQ(ReadMode, 0);
        EXPECT_EQ(WriteMode, 0);
        EXPECT_EQ(BankCol, 1);
        // The selection goes from (1, 5) to (1, 9), not to the nearest allowed entry, which would
        // be (1, 6).
        EXPECT_EQ(BankRow, 9);
        EXPECT_EQ(Text(48, 14, 2), "->");
        EXPECT_EQ(Text(18, 17, 5), " YES ");
        // An attribute has the background in its high digit and the text colour in its low one.
        // Text colour 8, dark grey, marks a locked field or an excluded type, here Fast Transfer
        // and entry (1, 5).
        EXPECT_EQ(Attr(18, 19), 0x38);
        EXPECT_EQ(Attr(51, 10), 0x78);
        EXPECT_EQ(Text(52, 17, 8), " Normal ");
    });
    host().click(22, 17);
    Check([] {
        EXPECT_EQ(DevOS1, 0);
        EXPECT_EQ(fast_transfert, 0) << "switching off restores nothing";
        EXPECT_EQ(BankRow, 9);
        // Switching off brings back the normal colours, white for the field and blue for the grid
        // entry, although the cleared settings stay cleared.
        EXPECT_EQ(Attr(18, 19), 0x3F);
        EXPECT_EQ(Attr(51, 10), 0x71);
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

// Rows 4 and 7 are excluded in the 7800 column only. The pairs (0, 4) and (0, 7) would be moved by
// a rule that looked at the row without the column.
TEST_F(MainLoop, SwitchingDevOsOnKeepsAnAvailableType) {
    for (auto [col, row] : {std::pair<BYTE, BYTE>{1, 6}, {1, 0}, {0, 4}, {0, 7}}) {
        Restart();
        Select(col, row);
        Click(10, 17);
        // A structured binding is captured by name only from C++20 on, which clang 14 lacks.
        Check([col = col, row = row] {
            EXPECT_EQ(BankCol, col);
            EXPECT_EQ(BankRow, row);
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

TEST_F(MainLoop, PortCyclesBothWays) {
    // The clicks run on from one another in a single run: left from 1 gives 2, 3, 1, 2, and right
    // from that 2 gives 1, 3, 2, 1.
    const int left[] = {2, 3, 1, 2};
    const int right[] = {1, 3, 2, 1};
    for (int want : left) {
        Click(50, 21);
        // Captured by value, because the check runs after both loops have ended and their
        // variables are gone.
        Check([want] {
            EXPECT_EQ(LPT, want);
            EXPECT_EQ(Text(52, 21, 8), "  LPT" + std::to_string(want) + "  ");
        });
    }
    for (int want : right) {
        Click(44, 21, 2);
        Check([want] { EXPECT_EQ(LPT, want); });
    }
    host().move(58, 21).press(1).idle(20).release();  // held: one step
    Check([] { EXPECT_EQ(LPT, 2); });
    Click(50, 21, 4);  // the middle button does nothing here
    Check([] { EXPECT_EQ(LPT, 2); });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

// An accepted entry is put in upper case and filled with zeros on the left, to two digits for Bank
// and four for Address. A cancelled or refused entry leaves the old value.
TEST_F(MainLoop, BankAndAddressEditedInPlace) {
    struct Case { const char* name; bool address; const char* before; std::vector<platform::KeyStroke> typed; const char* after; };
    // A G spoils the whole entry and is not just skipped: 1, G, Enter keeps F000, where 1 alone
    // would give 0001. A digit beyond the field's width is ignored, so 1, 2, 3 gives 12. A setting
    // that was empty becomes zeros even if nothing is typed, by Enter or by Esc.
    const Case cases[] = {
        {"a into Bank", false, "00", {keys::for_char('a'), keys::Enter}, "0A"},
        {"f into Address", true, "F000", {keys::for_char('f'), keys::Enter}, "000F"},
        {"two digits", false, "00", {keys::for_char('1'), keys::for_char('f'), keys::Enter}, "1F"},
        {"a third digit is refused", false, "00", {keys::for_char('1'), keys::for_char('2'), keys::for_char('3'), keys::Enter}, "12"},
        {"G is not hexadecimal", false, "3C", {keys::for_char('G'), keys::Enter}, "3C"},
        {"G among digits", true, "F000", {keys::for_char('1'), keys::for_char('G'), keys::Enter}, "F000"},
        {"Enter at once", true, "1234", {keys::Enter}, "1234"},
        {"Esc at once", false, "7E", {keys::Esc}, "7E"},
        {"Esc after typing", true, "1234", {keys::for_char('9'), keys::Esc}, "1234"},
        {"empty Bank, nothing typed", false, "", {keys::Enter}, "00"},
        {"empty Address, nothing typed", true, "", {keys::Esc}, "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Points at the program's own buffer, so the copy below sets the value the editor starts
        // from, and the check reads what the editor stored.
        char* setting = c.address ? Address : Bank;
        std::strcpy(setting, c.before);
        // Clicks the last column of the Bank field or the first column of the Address field, so
        // the editors are opened from an edge of their zones.
        host().move(c.address ? 25 : 38, c.address ? 21 : 19).press().release();
        for (const auto& k : c.typed) Keys({k});
        Check([&] {
            EXPECT_STREQ(setting, c.after);
            // Both fields are six cells wide: Address has one space on each side of its four
            // digits, Bank has two on each side of its two.
            EXPECT_EQ(Text(33, c.address ? 21 : 19, 6), c.address ? " " + std::string(c.after) + " "
                                                                  : "  " + std::string(c.after) + "  ");
            EXPECT_EQ(Attr(34, c.address ? 21 : 19), 0x3F) << "redrawn in the field colours";
            // The text cursor shows only while an editor is open, so a closed editor must have
            // hidden it and left the mouse pointer visible.
            EXPECT_FALSE(platform::pc().video.cursor_visible());
            EXPECT_TRUE(platform::pc().mouse.visible());
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// The old digits disappear from the screen when the editor opens, but the setting keeps them until
// an entry is accepted: after Esc, Bank is still 5A.
TEST_F(MainLoop, EditorOpensEmptyOverTheOldDigits) {
    std::strcpy(Bank, "5A");
    host().click(28, 19);
    host().call([] {
        EXPECT_EQ(Text(35, 19, 3), "   ");
        EXPECT_EQ(Attr(35, 19), 0x3E);
        EXPECT_TRUE(platform::pc().video.cursor_visible());
        EXPECT_EQ(platform::pc().video.cursor(0).col, 35);
        EXPECT_EQ(platform::pc().video.cursor(0).row, 19);
    });
    Keys({keys::Esc});
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    EXPECT_STREQ(Bank, "5A");
}

// The beep is what makes a port reset visible to the test. The count adds up over the run, so each
// check expects one more than the last.
TEST_F(MainLoop, ResetPortBeepsByKeyAndButton) {
    Type("r");
    Check([this] { EXPECT_EQ(host().beeps(), 1); });
    Type("R");
    Check([this] { EXPECT_EQ(host().beeps(), 2); });
    host().move(70, 21).press().idle(20).release();
    Check([this] { EXPECT_EQ(host().beeps(), 3) << "one reset per press"; });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

// Both letter cases and the label switch the same setting, so three uses in a row give 1, 0 and 1.
// The label is held for 20 polls to show that it switches once per press.
TEST_F(MainLoop, CommandLineEchoSwitchesByKeyAndLabel) {
    Type("l");
    Check([] {
        EXPECT_EQ(CommandLine, 1);
        EXPECT_EQ(Text(30, 24, 20), "Display Command Line");
    });
    Type("L");
    Check([] { EXPECT_EQ(CommandLine, 0); });
    host().move(30, 24).press().idle(20).release();
    Check([] {
        EXPECT_EQ(CommandLine, 1);
        EXPECT_EQ(Attr(46, 24), 0x4E);
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

TEST_F(MainLoop, ResetAndEchoSwitchEmptyTheTypeAhead) {
    // Keys typed before the reset (or the echo switch) is handled are dropped
    // with the buffer. The call runs at the mouse read of the pass that takes the key.
    for (const char* key : {"r", "l"}) {
        SCOPED_TRACE(key);
        Restart();
        // The Down goes straight into the keyboard buffer. If it survived, it would wrap the
        // selection from (1, 9) to (0, 0), and the row check below would fail.
        host().type(key).call([] { platform::pc().keyboard.push(keys::Down); });
        Check([] { EXPECT_EQ(BankRow, 9); });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// Every zone acts on its first and last column and not one column or row
// beyond; a click outside every zone changes nothing.
TEST_F(MainLoop, ZonesEndAtTheirEdges) {
    // The defaults are the state after Restart, so an effect has to set only what its click
    // changes. The members are int because a BYTE would be printed as a character in the failure
    // message. The editor and selector flags record which window opened.
    struct State {
        int col = 1, row = 9, devos = 0, read = 0, write = 0, lpt = 1, dbl = 0, fast = 1, echo = 0, beeps = 0;
        bool editor = false, selector = false;
        bool operator==(const State&) const = default;
    };
    struct Zone {
        const char* name;
        int row, first, last;
        std::function<void(State&)> effect;  // of a click at (first, row) and at (last, row)
    };
    // Effects can reach further than the clicked control: Dev OS also clears Fast Transfer, and
    // the type code steps from (1, 9) round to (0, 0). The 7800 entries leave the column alone,
    // since it is already 1.
    const Zone zones[] = {
        {"2600 grid, top row", 5, 2, 42, [](State& s) { s.col = 0; s.row = 0; }},
        {"2600 grid, bottom row", 14, 2, 42, [](State& s) { s.col = 0; s.row = 9; }},
        {"7800 grid, top row", 5, 49, 77, [](State& s) { s.row = 0; }},
        {"7800 grid, bottom row", 14, 49, 77, [](State& s) { s.row = 9; }},
        {"type code", 17, 28, 38, [](State& s) { s.col = 0; s.row = 0; }},
        {"Dev OS", 17, 7, 22, [](State& s) { s.devos = 1; s.fast = 0; }},
        {"Read Mode", 17, 42, 59, [](State& s) { s.read = 1; }},
        {"Write Addr", 19, 41, 59, [](State& s) { s.write = 1; }},
        {"LPT Port", 21, 44, 58, [](State& s) { s.lpt = 2; }},
        {"Double Write", 21, 5, 22, [](State& s) { s.dbl = 1; }},
        {"Fast Transfer", 19, 4, 22, [](State& s) { s.fast = 0; }},
        {"Bank", 19, 28, 38, [](State& s) { s.editor = true; }},
        {"Address", 21, 25, 38, [](State& s) { s.editor = true; }},
        {"Send File", 17, 63, 76, [](State& s) { s.selector = true; }},
        {"Cart Dumping", 19, 63, 76, [](State& s) { s.selector = true; }},
        {"Reset LPT", 21, 63, 76, [](State& s) { s.beeps = 1; }},
        {"command-line label", 24, 30, 49, [](State& s) { s.echo = 1; }},
    };
    struct Spot { int col, row; bool inside; };
    for (const Zone& z : zones) {
        // The grid's rows end at 5 and 14; the one-row zones have background above and below.
        const bool grid = z.row == 5 || z.row == 14;
        // For the grid this is the row just outside, 4 above its top or 15 below its bottom,
        // because the row on the other side still belongs to the grid. For other zones it is the
        // row above, such as 16 for row 17.
        const int beyond_row = z.row == 5 ? 4 : z.row == 14 ? 15 : z.row - 1;
        std::vector<Spot> spots = {{z.first, z.row, true},  {z.last, z.row, true},     {z.first - 1, z.row, false},
                                   {z.last + 1, z.row, false}, {z.first, beyond_row, false}};
        // One-row zones are also tested one row below, except on row 24, which is the last row of
        // the screen.
        if (!grid && z.row < 24) spots.push_back({z.first, z.row + 1, false});
        for (const Spot& spot : spots) {
            SCOPED_TRACE(std::string(z.name) + " clicked at (" + std::to_string(spot.col) + ", " +
                         std::to_string(spot.row) + ")");
            Restart();
            // A click outside the zone keeps the defaults, so the same comparison proves both that
            // the zone acts and that its neighbours do not.
            State want;
            if (spot.inside) z.effect(want);
            State got;
            Click(spot.col, spot.row);
            // The editor and the selector have to be looked for before the Esc below closes them;
            // the settings are read afterwards, when the loop is back on the main screen.
            host().call([&got] {
                got.editor = platform::pc().video.cursor_visible();
                got.selector = Ch(16, 3) == 0xC9;
            });
            Keys({keys::Esc});  // ends an editor or the selector; the main screen ignores it
            Check([&] {
                got.col = BankCol;
                got.row = BankRow;
                got.devos = DevOS1;
                got.read = ReadMode;
                got.write = WriteMode;
                got.lpt = LPT;
                got.dbl = double_bank;
                got.fast = fast_transfert;
                got.echo = CommandLine;
                got.beeps = host().beeps();
                EXPECT_TRUE(got == want)
                    << "selection (" << got.col << ", " << got.row << ") Dev OS " << got.devos << " read "
                    << got.read << " write " << got.write << " LPT" << got.lpt << " double " << got.dbl
                    << " fast " << got.fast << " echo " << got.echo << " beeps " << got.beeps << " editor "
                    << got.editor << " selector " << got.selector;
            });
            Then_Quit();
            EXPECT_EQ(Run(), 0);
        }
    }
}

// The actions' keys and buttons open the file selector at (16, 3); a cancel
// there gives back the main screen exactly and starts nothing.
TEST_F(MainLoop, ActionButtonsOpenTheFileSelector) {
    struct Case { const char* name; std::function<void(platform::scripted::ScriptedHost&)> open; };
    // The keys get two idle polls, so that the selector is drawn before the next step looks for
    // it; a call straight after the key would run in the pass that takes it. The buttons are
    // clicked on their first and last columns.
    const Case cases[] = {
        {"s", [](auto& h) { h.type("s").idle(2); }},
        {"S", [](auto& h) { h.type("S").idle(2); }},
        {"c", [](auto& h) { h.type("c").idle(2); }},
        {"C", [](auto& h) { h.type("C").idle(2); }},
        {"Send File button", [](auto& h) { h.click(63, 17); }},
        {"Cart Dumping button", [](auto& h) { h.click(76, 19); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::vector<uint8_t> before;
        // Copies the text page once it has been drawn: 80 by 25 cells of two bytes, character and
        // attribute, make 4000 bytes. The later comparison therefore covers colours as well as
        // text.
        host().idle(2).call([&] { before.assign(app_test::Page0(), app_test::Page0() + 4000); });
        c.open(host());
        host().call([] { EXPECT_EQ(Ch(16, 3), 0xC9) << "the selector's window at (16, 3)"; });
        Keys({keys::Esc});
        Check([&] {
            EXPECT_EQ(TolvaneCtrl, 0);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), app_test::Page0())) << "the main screen is back";
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

TEST_F(MainLoop, QuitsFourWays) {
    struct Case { const char* name; std::function<void(platform::scripted::ScriptedHost&)> quit; };
    // For the Quit label, only the column counts at the release: a press at (76, 24) let go at
    // (74, 3) still quits.
    const Case cases[] = {
        {"q", [](auto& h) { h.type("q"); }},
        {"Q", [](auto& h) { h.type("Q"); }},
        {"the Quit label", [](auto& h) { h.click(73, 24); }},
        {"Quit, released elsewhere on its columns", [](auto& h) { h.move(76, 24).press().move(74, 3).release(); }},
        {"the close mark", [](auto& h) { h.click(2, 0); }},
        {"the close mark, held", [](auto& h) { h.move(2, 0).press().idle(50).release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.quit(host());
        host().idle(2).call([] {
            EXPECT_EQ(Text(26, 14, 27), "*** Press a Key to Quit ***");
            EXPECT_FALSE(platform::pc().mouse.visible());
        });
        // The closing screen waits for a key, so the script supplies one here in place of
        // Then_Quit, which would quit by its own steps.
        host().type(" ");
        EXPECT_EQ(Run(), 0);
    }
}

// The closing screen keeps its layout: each line at its indent, the two
// empty lines, the fixed prompt; it names the program and its version.
TEST_F(MainLoop, ClosingScreenLayout) {
    Type("q");
    host().idle(2).call([] {
        struct Line { int row, indent; };
        // Each line must be blank up to its indent and have a character exactly there, which fixes
        // where it starts without fixing its wording.
        for (const Line& l : {Line{5, 21}, Line{6, 29}, Line{7, 32}, Line{10, 7}, Line{11, 24}, Line{14, 26}}) {
            EXPECT_EQ(Text(0, l.row, l.indent), std::string(static_cast<size_t>(l.indent), ' ')) << "row " << l.row;
            EXPECT_NE(Ch(l.indent, l.row), ' ') << "row " << l.row;
        }
        // Rows 8, 9, 12 and 13 are the gaps between the blocks of text; the others check the space
        // above, just below the prompt and at the foot of the screen.
        for (int row : {0, 4, 8, 9, 12, 13, 15, 24}) EXPECT_EQ(Text(0, row, 80), std::string(80, ' ')) << "row " << row;
        EXPECT_NE(Text(0, 5, 80).find("Tolvane - Version 1.0"), std::string::npos);
        EXPECT_EQ(Text(26, 14, 27), "*** Press a Key to Quit ***");
        EXPECT_EQ(Attr(26, 14), 0x0F);
        EXPECT_EQ(platform::pc().video.cursor(0).row, 17);
    });
    host().type(" ");
    EXPECT_EQ(Run(), 0);
}

// The closing screen waits for a key typed after it is shown: what was typed
// ahead is dropped before its prompt, and what is left after its key is
// dropped before the terminal is given back.
TEST_F(MainLoop, ClosingScreenEmptiesTheKeyboardBeforeAndAfterItsKey) {
    // The call runs at the mouse read of the pass that takes the q.
    host().type("q").call([] { platform::pc().keyboard.push(keys::for_char('a')); });
    host().idle(2).call([] {
        EXPECT_EQ(Text(26, 14, 27), "*** Press a Key to Quit ***");
        // The b closes the screen and the c is left over, so the count of 0 after the run shows
        // that the rest of the buffer was dropped too.
        platform::pc().keyboard.push(keys::for_char('b'));
        platform::pc().keyboard.push(keys::for_char('c'));
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(platform::pc().keyboard.count(), 0);
}

TEST_F(MainLoop, ReleasingOffTheQuitControlsDoesNotQuit) {
    struct Case { const char* name; std::function<void(platform::scripted::ScriptedHost&)> miss; };
    // The label covers columns 73 to 76, so 72 and 77 are the nearest misses. The close mark is
    // column 2 alone. In the last case the press began outside the label, so releasing on it does
    // not count.
    const Case cases[] = {
        {"Quit released on column 72", [](auto& h) { h.move(73, 24).press().move(72, 24).release(); }},
        {"Quit released on column 77", [](auto& h) { h.move(76, 24).press().move(77, 24).release(); }},
        {"Quit with the right button", [](auto& h) { h.click(74, 24, 2); }},
        {"close mark released beside it", [](auto& h) { h.move(2, 0).press().move(1, 0).release(); }},
        {"close mark with the right button", [](auto& h) { h.click(2, 0, 2); }},
        {"the close mark's brackets", [](auto& h) { h.click(1, 0).click(3, 0); }},
        {"dragged onto Quit", [](auto& h) { h.move(60, 24).press().move(74, 24).release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.miss(host());
        Check([] { EXPECT_EQ(Text(6, 0, 21), "Tolvane - Version 1.0") << "still on the main screen"; });
        // The usual quit must still work after the miss, which shows that the loop is not left
        // waiting for something.
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

TEST_F(MainLoop, KeysTypedWhileWaitingForAReleaseStayForLaterPasses) {
    host().move(73, 24).press();
    // Home arrives while the button is held on Quit. The release at column 70 cancels the quit,
    // and the key must then still be in the buffer to move the selection from (1, 9) to (0, 0).
    host().call([] { platform::pc().keyboard.push(keys::Home); });
    host().move(70, 24).release();
    Check([] {
        EXPECT_EQ(BankCol, 0);
        EXPECT_EQ(BankRow, 0);
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

// Calls the main function directly and queues neither a quit nor a key, so the termination request
// alone has to end the loop and pass the closing screen. The Down before it shows that the loop
// was running, and the terminal must be restored as after a normal quit.
TEST_F(MainLoop, TerminationOnTheMainScreenEndsAsAQuit) {
    Keys({keys::Down});
    host().idle(3).call([] { platform::request_termination(); }).idle(3);
    EXPECT_EQ(Ctrl_Main(), 0) << "no key is needed on the closing screen";
    EXPECT_EQ(BankCol, 0);
    EXPECT_EQ(BankRow, 0);
    EXPECT_TRUE(platform::pc().video.cursor_visible());
    EXPECT_FALSE(platform::pc().video.blink());
}

TEST_F(MainLoop, TerminationInTheFileSelectorEndsAsAQuitAndSaves) {
    Keys({keys::Down});
    Type("s");
    // The longer wait lets the selector open before the request comes, so the termination is
    // noticed in the selector's own input loop and has to carry through to the main one.
    host().idle(6).call([] { platform::request_termination(); }).idle(3);
    EXPECT_EQ(Ctrl_Main(), 0);
    EXPECT_EQ(TolvaneCtrl, 0) << "nothing is sent";
    const app_test::Bytes saved = Read_File(cfg());
    // Stops the test on a wrong size, because the lines below would read past the end of a shorter
    // file. The Down had moved the selection to (0, 0) before the selector opened.
    ASSERT_EQ(saved.size(), 24u);
    EXPECT_EQ(saved[0], 0);
    EXPECT_EQ(saved[1], 0);
}

}  // namespace
