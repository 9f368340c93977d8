// The file selector with the mouse: hover, clicks and drags on buttons and
// entries, the void press, the scroll arrows and the pace of the loop.
#include <chrono>
#include <cstdio>

#include "dialogs/selector_fixture.h"

namespace selector_test {
namespace {

class SelectorMouse : public SelectorTest {
protected:
    void Make_Numbered(int n) {
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.BIN", i);
            Make_File(name, i);
        }
    }
    // Checks, at this point of the script, that the dialog is still open.
    void Still_Open(bool& flag) {
        Then([&] { flag = Text(X, Y, 1) == "\xC9" && Shown_Focus() != -2; });
    }
};

TEST_F(SelectorMouse, HoverMovesTheFocusWithoutAClick) {
    Make_File("GAME.BIN", 1);
    Make_File("OTHER.BIN", 2);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        Move_To_Button(i);
        Then([&] { seen.push_back(Shown_Focus()); });
    }
    Move_To_Row(1);
    int marks = -3;
    std::string size;
    Then([&] {
        seen.push_back(Shown_Focus());
        marks = Marks_Row();
        size = Size_Field();
    });
    // Over nothing (inside the window and outside it) the focus stays.
    Move_To(1, 1);
    Then([&] { seen.push_back(Shown_Focus()); });
    script().move(0, 0);
    Then([&] { seen.push_back(Shown_Focus()); });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(size, "         2");
}

TEST_F(SelectorMouse, EveryCellOfAButtonIsItsZone) {
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        const Place& p = kButtonPlaces[i];
        Move_To(p.col, p.row);
        Then([&] { seen.push_back(Shown_Focus()); });
        Move_To(p.col + p.width - 1, p.row);
        Then([&] { seen.push_back(Shown_Focus()); });
        // The cell right of the label (its shadow) lies over nothing.
        Move_To_Button(i == 0 ? 1 : 0);
        Move_To(p.col + p.width, p.row);
        Then([&] { seen.push_back(Shown_Focus()); });
    }
    script().key(keys::Esc).idle(1);
    Open();
    std::vector<int> expected;
    for (int i = 0; i < 9; ++i) expected.insert(expected.end(), {i, i, i == 0 ? 1 : 0});
    EXPECT_EQ(seen, expected);
}

// A click is a press and a release over the same control.
struct ClickCase {
    const char* what;
    int button;
    BYTE error;
    const char* file_path;
    const char* file_name;
};

TEST_F(SelectorMouse, ClickOnOkOrQuitCloses) {
    const ClickCase cases[] = {
        {"Ok", kOk, 0, "C:", "*.*"},
        {"Quit", kQuit, 2, "", ""},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        Click_Button(c.button);
        Open();
        EXPECT_TRUE(script().script_done());
        EXPECT_EQ(Error, c.error);
        EXPECT_STREQ(File_Path, c.file_path);
        EXPECT_STREQ(File_Name, c.file_name);
        EXPECT_EQ(Key, 13);
        EXPECT_TRUE(Screen_Unchanged());
        script().move(0, 24);
    }
}

TEST_F(SelectorMouse, ClickOnADriveButtonListsItsRoot) {
    Make_File("ON.D", 7, 'd');
    std::string field, row;
    Click_Button(4);
    Then([&] {
        field = Path_Field();
        row = List_Row(0);
    });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(field, "D:\\*.*");
    EXPECT_EQ(row, "ON.D");
}

TEST_F(SelectorMouse, DragOffAButtonDoesNothing) {
    bool open_after_first = false, open_after_second = false, open_after_third = false;
    Move_To_Button(kOk).press(1);
    Move_To_Button(kQuit).release();
    Still_Open(open_after_first);
    Move_To_Button(kQuit).press(1);
    Move_To_Button(kOk).release();
    Still_Open(open_after_second);
    // Pressed outside every control, then dragged onto a button.
    Move_To(1, 16).press(1);
    Move_To_Button(kQuit).release();
    Still_Open(open_after_third);
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_TRUE(open_after_first);
    EXPECT_TRUE(open_after_second);
    EXPECT_TRUE(open_after_third);
    EXPECT_TRUE(script().script_done());
}

// Only the left button alone clicks: the others, alone or with it, do
// nothing on the controls and the entries.
TEST_F(SelectorMouse, OtherButtonsDoNothingOnTheControls) {
    Make_File("GAME.BIN", 1);
    struct Case {
        const char* what;
        int col, row;  // relative to the window
        uint8_t buttons;
    };
    const Case cases[] = {
        {"right on Quit", 37, 11, 2}, {"middle on Quit", 37, 11, 4}, {"left and right on Quit", 37, 11, 3},
        {"right on Ok", 24, 11, 2},   {"right on an entry", 8, 2, 2}, {"left and middle on an entry", 8, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool open = false;
        std::string held_papers;
        Settle();
        Move_To(c.col, c.row).press(c.buttons);
        Then([&] { held_papers = Papers(X + 4, Y + 2, 13); });
        script().release();
        Still_Open(open);
        script().move(0, 24).key(keys::Esc).idle(1);
        Open();
        EXPECT_TRUE(open);
        EXPECT_EQ(held_papers, std::string(13, '0'));
        EXPECT_EQ(Error, 2);
        EXPECT_TRUE(script().script_done());
    }
}

TEST_F(SelectorMouse, ClickOnAnEntryPicksIt) {
    Make_File("GAME.BIN", 1);
    Make_File("OTHER.BIN", 2);
    Move_To_Row(1).press(1).release();
    Open();
    EXPECT_EQ(Error, 0);
    EXPECT_STREQ(File_Path, "C:");
    EXPECT_STREQ(File_Name, "OTHER.BIN");
}

TEST_F(SelectorMouse, ClickOnADirectoryEntersIt) {
    Make_File("ROMS/GAME.BIN", 1);
    std::string field;
    Move_To_Row(0).press(1).release();
    Then([&] { field = Path_Field(); });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(field, "C:\\ROMS\\*.*");
}

TEST_F(SelectorMouse, HeldEntryShowsOnGreenAndADragOffPicksNothing) {
    Make_File("GAME.BIN", 1);
    Make_File("OTHER.BIN", 2);
    std::string held_papers, held_text, dragged_papers, released_papers;
    bool open = false;
    Move_To_Row(0).press(1);
    Then([&] {
        held_papers = Papers(X + 4, Y + 2, 13);
        held_text = Text(X + 4, Y + 2, 13);
    });
    Move_To_Row(1);
    Then([&] { dragged_papers = Papers(X + 4, Y + 2, 13); });
    script().release();
    Then([&] { released_papers = Papers(X + 4, Y + 2, 13); });
    Still_Open(open);
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(held_papers, std::string(13, '2'));
    EXPECT_EQ(held_text, "GAME.BIN     ");
    EXPECT_EQ(dragged_papers, std::string(13, '2')) << "the pressed entry stays marked while held";
    EXPECT_EQ(released_papers, std::string(13, '0'));
    EXPECT_TRUE(open);
    EXPECT_EQ(Error, 2);
}

TEST_F(SelectorMouse, PressAndReleaseInTheSamePollStillHitTheEntryUnderThePointer) {
    Make_File("A.BIN", 1);
    Make_File("B.BIN", 2);
    Make_File("C.BIN", 3);
    // A terminal may report a move together with the press: the list has not yet
    // put its cursor under the pointer when the press is taken.
    script().idle(4).call([] {
        platform::pc().mouse.set_position((X + 8) * 8, (Y + 4) * 8);
        platform::pc().mouse.set_buttons(1);
    });
    script().idle(4).release();
    Open();
    EXPECT_EQ(Error, 0);
    EXPECT_STREQ(File_Name, "C.BIN");
}

// The cursor follows the pointer in the pass that takes the Enter: the entry
// it lands on is the one picked, and the pass that picks it closes the dialog.
TEST_F(SelectorMouse, EnterTakenWhileThePointerMovesOntoAnotherEntryPicksThatEntry) {
    Make_File("A.BIN", 1);
    Make_File("B.BIN", 2);
    Make_File("C.BIN", 3);
    struct Case {
        int row;
        const char* file_name;
    };
    const Case cases[] = {{2, "C.BIN"}, {1, "B.BIN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        Settle();
        script().key(keys::Tab).idle(1);
        // Reached by the next pass's key read: the move and the Enter come in one pass.
        script().call([row = c.row] { platform::pc().mouse.set_position((X + 8) * 8, (Y + 2 + row) * 8); });
        script().key(keys::Enter).idle(1);
        Open();
        EXPECT_EQ(Error, 0);
        EXPECT_STREQ(File_Path, "C:");
        EXPECT_STREQ(File_Name, c.file_name);
        EXPECT_TRUE(script().script_done());
        script().move(0, 24);
    }
}

TEST_F(SelectorMouse, VoidPressBelowAShortListCountsAsHeld) {
    Make_File("GAME.BIN", 1);
    Make_File("OTHER.BIN", 2);
    // Pressed on the first row under the last entry or on the list box's last
    // row; released there (a click) or dragged onto an entry first.
    const std::pair<int, int> presses[] = {{2, 2}, {9, 9}, {2, 0}};
    for (const auto& [row, release_row] : presses) {
        SCOPED_TRACE(std::to_string(row) + " to " + std::to_string(release_row));
        std::string papers;
        int marks = -3;
        bool open = false;
        Settle();
        Move_To_Row(row).press(1);
        Then([&] {
            papers = Papers(X + 4, Y + 2, 13) + Papers(X + 4, Y + 3, 13);
            marks = Marks_Row();
        });
        Move_To_Row(release_row);
        script().idle(4).release();
        Still_Open(open);
        script().move(0, 24).key(keys::Esc).idle(1);
        Open();
        EXPECT_EQ(papers, std::string(26, '0'));
        EXPECT_EQ(marks, 1) << "the cursor stays on the last entry";
        EXPECT_TRUE(open);
        EXPECT_EQ(Error, 2);
    }
}

TEST_F(SelectorMouse, PointerOnTheListWinsOverTheArrowKeys) {
    Make_Numbered(25);
    std::vector<std::pair<std::string, int>> seen;  // window top, marked row
    auto look = [&] { seen.emplace_back(List_Row(0), Marks_Row()); };
    Move_To_Row(3);
    script().key(keys::Down).idle(1);
    Then(look);
    Move_To_Row(9);
    script().key(keys::Down).idle(1);  // the last row: Down still scrolls on
    Then(look);
    Move_To_Row(0);
    script().key(keys::Up).idle(1);  // the first row: Up scrolls back
    Then(look);
    script().key(keys::Esc).idle(1);
    Open();
    using V = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(seen, (V{{"F00.BIN", 3}, {"F01.BIN", 9}, {"F00.BIN", 0}}));
}

// The wheel, anywhere over the dialog, scrolls the list window by three
// entries a notch and stops at its ends as paging does; it gives the list the
// focus, and the cursor row follows the pointer as ever.
TEST_F(SelectorMouse, WheelScrollsThreeEntriesANotchWithinTheListsEnds) {
    Make_Numbered(25);
    struct Turn {
        const char* what;
        int col, row;  // relative to the window
        int notches;
        std::string top;
        int marks;
    };
    const Turn turns[] = {
        {"down over the list", 8, 5, 1, "F03.BIN", 3},
        {"two notches at once", 8, 5, 2, "F09.BIN", 3},
        {"over the frame's corner", 0, 0, 1, "F12.BIN", 3},
        {"over the window's last cell", 48, 17, 1, "F15.BIN", 3},
        {"down past the end stops where the last entry fills the last row", 30, 15, 1, "F15.BIN", 3},
        {"up", 30, 15, -1, "F12.BIN", 3},
        {"up past the start stops at the first entry", 8, 9, -5, "F00.BIN", 7},
        {"outside the dialog nothing scrolls", 49, 5, 3, "F00.BIN", 7},
        {"below the dialog nothing scrolls", 8, 18, 3, "F00.BIN", 7},
    };
    std::vector<std::pair<std::string, int>> seen;
    for (const Turn& t : turns) {
        Move_To(t.col, t.row).wheel(t.notches);
        Then([&] { seen.emplace_back(List_Row(0), Marks_Row()); });
    }
    script().key(keys::Esc).idle(1);
    Open();
    ASSERT_EQ(seen.size(), std::size(turns));
    for (size_t i = 0; i < std::size(turns); ++i) {
        EXPECT_EQ(seen[i].first, turns[i].top) << turns[i].what;
        EXPECT_EQ(seen[i].second, turns[i].marks) << turns[i].what << ": the list has the focus, its cursor stays";
    }
}

TEST_F(SelectorMouse, WheelGivesTheListTheFocusAndItsSize) {
    Make_Numbered(12);
    int focus = -3;
    std::string top;
    std::string size;
    Move_To(30, 15).wheel(1);  // over the size fields, away from every control
    Then([&] {
        focus = Shown_Focus();
        top = List_Row(0);
        size = Size_Field();
    });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(focus, 9);
    EXPECT_EQ(top, "F02.BIN") << "twelve entries scroll by two at most";
    EXPECT_EQ(size, "         2");
}

TEST_F(SelectorMouse, WheelOverAnEmptyListLeavesTheFocus) {
    int focus = -3;
    Move_To(30, 15).wheel(2);
    Then([&] { focus = Shown_Focus(); });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(focus, kQuit);
}

TEST_F(SelectorMouse, RightButtonOnAnArrowPagesOncePerPress) {
    Make_Numbered(25);
    std::vector<std::pair<std::string, int>> seen;
    auto look = [&] { seen.emplace_back(List_Row(0), Marks_Row()); };
    Move_To(19, 11).press(2).idle(40).release();
    Then(look);
    script().press(2).idle(40).release();
    Then(look);
    Move_To(19, 2).press(2).idle(40).release();
    Then(look);
    script().key(keys::Esc).idle(1);
    Open();
    using V = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(seen, (V{{"F09.BIN", -1}, {"F15.BIN", -1}, {"F06.BIN", -1}}));
}

TEST_F(SelectorMouse, LeftButtonOnAnArrowStepsAtOnceThenEvery777Passes) {
    Make_Numbered(25);
    using Clock = platform::Clock;
    Clock::time_point pressed{}, at_760{}, at_800{};
    int first = -3, before_repeat = -3, after_repeat = -3, second_repeat = -3, after_release = -3;
    int focus = -3;
    Move_To(19, 11).call([&] { pressed = script().now(); }).press(1);
    // Two polls make a pass while the mouse is read.
    script().idle(2 * 3).call([&] {
        first = Marks_Row();
        focus = Shown_Focus();
    });
    script().idle(2 * 757).call([&] {
        before_repeat = Marks_Row();
        at_760 = script().now();
    });
    script().idle(2 * 40).call([&] {
        after_repeat = Marks_Row();
        at_800 = script().now();
    });
    script().idle(2 * 777).call([&] { second_repeat = Marks_Row(); });
    script().release().idle(2 * 800).call([&] { after_release = Marks_Row(); });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(focus, 9) << "the left button on an arrow gives the list the focus";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(before_repeat, 1);
    EXPECT_EQ(after_repeat, 2);
    EXPECT_EQ(second_repeat, 3);
    EXPECT_EQ(after_release, 3);
    // The platform yields half a millisecond per pass while a button is held.
    const double seconds = std::chrono::duration<double>(at_800 - pressed).count();
    EXPECT_GT(seconds, 0.38);
    EXPECT_LT(seconds, 0.45);
    EXPECT_LT(std::chrono::duration<double>(at_760 - pressed).count(), seconds);
}

TEST_F(SelectorMouse, LeftButtonOnAnArrowOfAnEmptyListLeavesTheFocus) {
    int focus = -3;
    Move_To(19, 11).press(1).idle(2 * 3);
    Then([&] { focus = Shown_Focus(); });
    script().release().move(0, 24).key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(focus, kQuit);
}

TEST_F(SelectorMouse, ANewPressHalfASecondAfterTheLastStepsAtOnce) {
    Make_Numbered(25);
    using Clock = platform::Clock;
    Clock::time_point released{}, pressed_again{};
    int after_first = -3, after_second = -3;
    Move_To(19, 11).press(1).idle(2 * 3).release();
    script().call([&] {
        released = script().now();
        after_first = Marks_Row();
    });
    // The pass count left from the first press runs out while the button is up.
    script().idle(2 * 800).call([&] { pressed_again = script().now(); }).press(1).idle(2 * 3).release();
    Then([&] { after_second = Marks_Row(); });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(after_first, 1);
    EXPECT_EQ(after_second, 2);
    EXPECT_LT(std::chrono::duration<double>(pressed_again - released).count(), 0.6);
}

TEST_F(SelectorMouse, AnIdleDialogSleepsUntilInputAndPollsNoMore) {
    using Clock = platform::Clock;
    Clock::time_point start{}, end{};
    long polls_at_start = 0, polls_at_end = 0;
    int input_sleeps = 0;
    script().idle(4).call([&] {
        start = script().now();
        polls_at_start = script().polls();
        input_sleeps = script().input_sleeps();
    });
    script().idle(2 * 140).call([&] {
        end = script().now();
        polls_at_end = script().polls();
        input_sleeps = script().input_sleeps() - input_sleeps;
    });
    script().key(keys::Esc).idle(1);
    Open();
    // The 280 polls an idle dialog once made in two seconds pass as a sleep:
    // a poll that takes the idle step's first turn, one look at the unchanged
    // screen, and the sleep until the next step.
    EXPECT_LE(polls_at_end - polls_at_start, 3);
    EXPECT_EQ(input_sleeps, 1);
    EXPECT_GT(end - start, 100 * platform::kRetracePeriod);
}

TEST_F(SelectorMouse, WithThePointerHiddenTheMouseIsIgnored) {
    Make_File("GAME.BIN", 1);
    DOS_Mouse_Off();
    // The pointer over Ok with the left button down: a dialog that read the
    // mouse would move the focus there.
    int focus = -3;
    script().call([] {
        platform::pc().mouse.set_position((X + 24) * 8, (Y + 11) * 8);
        platform::pc().mouse.set_buttons(1);
    });
    Then([&] { focus = Shown_Focus(); });
    script().key(keys::Enter).idle(1);
    Open();
    EXPECT_EQ(focus, kQuit);
    EXPECT_EQ(Error, 2);
    EXPECT_EQ(MS, 0);
    EXPECT_TRUE(Screen_Unchanged());
}

}  // namespace
}  // namespace selector_test
