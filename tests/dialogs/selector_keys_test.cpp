// The file selector from the keyboard: the list cursor and paging, the focus
// order, the shortcut letters, directories, drives and typed paths.
#include <cstdio>

#include "dialogs/selector_fixture.h"

namespace selector_test {
namespace {

// What the list shows after one key: the window's first name, the marked row
// and the size field.
struct ListView {
    std::string top;
    int marks;
    std::string size;
    bool operator==(const ListView&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ListView& v) {
    return os << "{" << v.top << ", row " << v.marks << ", [" << v.size << "]}";
}
// One key and the list as it shows afterwards.
struct Step {
    const char* what;
    platform::KeyStroke key;
    ListView after;
};
ListView Seen() { return {List_Row(0), Marks_Row(), Size_Field()}; }

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.BIN", i);
    return name;
}
std::string Size_Text(int n) {
    std::string s = std::to_string(n);
    return std::string(10 - s.size(), ' ') + s;
}

class SelectorKeys : public SelectorTest {
protected:
    // Files F00.BIN to F(n-1).BIN, each as many bytes long as its number.
    void Make_Numbered(int n) {
        for (int i = 0; i < n; ++i) Make_File(Name(i), i);
    }
    // Runs the keys, recording the list after each, then Esc.
    std::vector<ListView> Run_Keys(const std::vector<platform::KeyStroke>& steps) {
        std::vector<ListView> seen;
        for (const platform::KeyStroke& k : steps) {
            script().key(k).idle(1);
            Then([&] { seen.push_back(Seen()); });
        }
        script().key(keys::Esc).idle(1);
        Open();
        return seen;
    }
};

TEST_F(SelectorKeys, PagingTwentyFiveEntriesMovesTheWindowTopByNine) {
    Make_Numbered(25);
    const std::vector<ListView> seen = Run_Keys({keys::PgDn, keys::PgDn, keys::PgDn, keys::PgUp, keys::PgUp,
                                                 keys::PgUp});
    const char* const tops[] = {"F09.BIN", "F15.BIN", "F15.BIN", "F06.BIN", "F00.BIN", "F00.BIN"};
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].top, tops[i]) << "after key " << i + 1;
        EXPECT_EQ(seen[i].marks, -1) << "paging does not give the list the focus";
    }
}

TEST_F(SelectorKeys, PageUpFromTenGoesToOneAndRenewsTheSize) {
    Make_Numbered(25);
    std::vector<platform::KeyStroke> steps = {keys::PgDn, keys::Tab};
    for (int i = 0; i < 10; ++i) steps.push_back(keys::Down);
    steps.push_back(keys::PgUp);
    const std::vector<ListView> seen = Run_Keys(steps);
    ASSERT_EQ(seen.size(), 13u);
    EXPECT_EQ(seen[1], (ListView{"F09.BIN", 0, Size_Text(9)}));
    EXPECT_EQ(seen[11], (ListView{"F10.BIN", 9, Size_Text(19)}));
    // The cursor row stays; the entry under it is new.
    EXPECT_EQ(seen[12], (ListView{"F01.BIN", 9, Size_Text(10)}));
}

TEST_F(SelectorKeys, PagingDoesNothingWithTenEntries) {
    Make_Numbered(10);
    const std::vector<ListView> seen = Run_Keys({keys::PgDn, keys::PgUp});
    for (const ListView& v : seen) EXPECT_EQ(v.top, "F00.BIN");
}

TEST_F(SelectorKeys, DownAndUpAtTheWindowsEdges) {
    Make_Numbered(12);
    const Step steps[] = {
        {"Tab into the list", keys::Tab, {"F00.BIN", 0, Size_Text(0)}},
        {"Up on the first entry", keys::Up, {"F00.BIN", 0, Size_Text(0)}},
        {"Down", keys::Down, {"F00.BIN", 1, Size_Text(1)}},
        {"Up", keys::Up, {"F00.BIN", 0, Size_Text(0)}},
    };
    std::vector<platform::KeyStroke> ks;
    for (const Step& s : steps) ks.push_back(s.key);
    for (int i = 0; i < 9; ++i) ks.push_back(keys::Down);  // to the last row, row 9
    ks.push_back(keys::Down);                              // scrolls: F01 on top, F10 under the cursor
    ks.push_back(keys::Down);                              // scrolls: F11, the last entry
    ks.push_back(keys::Down);                              // nothing
    for (int i = 0; i < 9; ++i) ks.push_back(keys::Up);    // back to row 0, F02
    ks.push_back(keys::Up);                                // scrolls back: F01 on top
    const std::vector<ListView> seen = Run_Keys(ks);
    ASSERT_EQ(seen.size(), ks.size());
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(seen[i], steps[i].after) << steps[i].what;
    EXPECT_EQ(seen[12], (ListView{"F00.BIN", 9, Size_Text(9)}));
    EXPECT_EQ(seen[13], (ListView{"F01.BIN", 9, Size_Text(10)})) << "Down on the window's last row";
    EXPECT_EQ(seen[14], (ListView{"F02.BIN", 9, Size_Text(11)}));
    EXPECT_EQ(seen[15], (ListView{"F02.BIN", 9, Size_Text(11)})) << "Down on the last entry";
    EXPECT_EQ(seen[24], (ListView{"F02.BIN", 0, Size_Text(2)}));
    EXPECT_EQ(seen[25], (ListView{"F01.BIN", 0, Size_Text(1)})) << "Up on the window's first row";
}

TEST_F(SelectorKeys, TabVisitsEveryControlInOrder) {
    Make_File("GAME.BIN", 1);
    // From Quit: the list, Path, Disk A to Disk F, Ok, Quit, the list again.
    const int order[] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<int> seen;
    for (size_t i = 0; i < std::size(order); ++i) {
        script().key(keys::Tab).idle(1);
        Then([&] { seen.push_back(Shown_Focus()); });
    }
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(seen, std::vector<int>(std::begin(order), std::end(order)));
}

// Shift+Tab walks the order of Tab backwards; with the list empty it passes
// from Path to Quit, as Tab passes over the list.
TEST_F(SelectorKeys, ShiftTabVisitsEveryControlBackwards) {
    const platform::KeyStroke shift_tab{0, 0x0F};
    for (bool with_entries : {true, false}) {
        SCOPED_TRACE(with_entries ? "a list with entries" : "an empty list");
        if (with_entries) Make_File("GAME.BIN", 1);
        else std::filesystem::remove(root_ / "c" / "GAME.BIN");
        // From Quit: Ok, Disk F to Disk A, Path, then the list (when it has
        // entries), Quit; a Tab goes forward again.
        std::vector<int> order = {7, 6, 5, 4, 3, 2, 1, 0};
        if (with_entries) order.push_back(9);
        order.push_back(8);
        order.push_back(7);
        std::vector<int> seen;
        Settle();
        for (size_t i = 0; i < order.size(); ++i) {
            script().key(shift_tab).idle(1);
            Then([&] { seen.push_back(Shown_Focus()); });
        }
        script().key(keys::Tab).idle(1);
        Then([&] { seen.push_back(Shown_Focus()); });
        script().key(keys::Esc).idle(1);
        Open();
        order.push_back(8);
        EXPECT_EQ(seen, order);
    }
}

// Home and End, while the list has the focus, go to its first and last
// entry; the keypad's 7 and 1 too, as its arrows move the cursor.
TEST_F(SelectorKeys, HomeAndEndGoToTheFirstAndLastEntry) {
    Make_Numbered(25);
    const std::string blank(10, ' ');
    const Step steps[] = {
        {"End without the focus does nothing", keys::End, {"F00.BIN", -1, blank}},
        {"Tab into the list", keys::Tab, {"F00.BIN", 0, Size_Text(0)}},
        {"End", keys::End, {"F15.BIN", 9, Size_Text(24)}},
        {"End again", keys::End, {"F15.BIN", 9, Size_Text(24)}},
        {"Up", keys::Up, {"F15.BIN", 8, Size_Text(23)}},
        {"Home", keys::Home, {"F00.BIN", 0, Size_Text(0)}},
        {"Down", keys::Down, {"F00.BIN", 1, Size_Text(1)}},
        {"keypad 1", {'1', 0x4F}, {"F15.BIN", 9, Size_Text(24)}},
        {"keypad 7", {'7', 0x47}, {"F00.BIN", 0, Size_Text(0)}},
    };
    std::vector<platform::KeyStroke> ks;
    for (const Step& s : steps) ks.push_back(s.key);
    const std::vector<ListView> seen = Run_Keys(ks);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(seen[i], steps[i].after) << steps[i].what;
}

TEST_F(SelectorKeys, EndInAShortListGoesToItsLastRow) {
    Make_Numbered(4);
    const std::vector<ListView> seen = Run_Keys({keys::Tab, keys::End, keys::Home});
    EXPECT_EQ(seen, (std::vector<ListView>{{"F00.BIN", 0, Size_Text(0)},
                                           {"F00.BIN", 3, Size_Text(3)},
                                           {"F00.BIN", 0, Size_Text(0)}}));
}

// Enter acts on whatever holds the focus, reached here by Tab alone.
struct EnterCase {
    const char* what;
    int tabs;                // from Quit: 1 the list, 2 Path, 3 to 8 Disk A to F, 9 Ok
    bool closes;
    BYTE error;              // when it closes
    const char* file_path;   // when it closes
    const char* file_name;   // when it closes
    int focus;               // when it stays open
    const char* path_field;  // when it stays open
    bool editing;            // the path editor took the Enter
};

TEST_F(SelectorKeys, EnterActsOnTheFocusedControl) {
    Make_File("ROMS/GAME.BIN", 1);
    Make_File("ON.D", 1, 'd');
    const EnterCase cases[] = {
        {"Quit", 0, true, 2, "", "", 0, nullptr, false},
        {"the list, on \".\"", 1, false, 0, nullptr, nullptr, 9, "C:\\ROMS\\*.*", false},
        {"Path", 2, false, 0, nullptr, nullptr, kPathButton, "C:\\ROMS\\*.*", true},
        {"Disk A, not mapped", 3, false, 0, nullptr, nullptr, 1, "C:\\ROMS\\*.*", false},
        {"Disk B, not mapped", 4, false, 0, nullptr, nullptr, 2, "C:\\ROMS\\*.*", false},
        {"Disk C", 5, false, 0, nullptr, nullptr, 3, "C:\\*.*", false},
        {"Disk D", 6, false, 0, nullptr, nullptr, 4, "D:\\*.*", false},
        {"Disk E, not mapped", 7, false, 0, nullptr, nullptr, 5, "C:\\ROMS\\*.*", false},
        {"Disk F, not mapped", 8, false, 0, nullptr, nullptr, 6, "C:\\ROMS\\*.*", false},
        {"Ok", 9, true, 0, "C:\\ROMS", "*.*", 0, nullptr, false},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.what);
        int focus = -3;
        std::string field;
        bool editing = false;
        Settle();
        for (int i = 0; i < c.tabs; ++i) script().key(keys::Tab).idle(1);
        script().key(keys::Enter).idle(1);
        if (!c.closes) {
            Then([&] {
                const platform::Video& v = platform::pc().video;
                const platform::CursorPos at = v.cursor(v.active_page());
                editing = v.cursor_visible() && at.col == X + 14 && at.row == Y + 13;
                focus = Shown_Focus();
                field = Path_Field();
            });
            if (c.editing) script().key(keys::Esc).idle(1);  // ends the edit
            script().key(keys::Esc).idle(1);
        }
        Open("C:\\ROMS\\*.*");
        EXPECT_TRUE(script().script_done());
        if (c.closes) {
            EXPECT_EQ(Error, c.error);
            EXPECT_STREQ(File_Path, c.file_path);
            EXPECT_STREQ(File_Name, c.file_name);
        } else {
            EXPECT_EQ(Error, 2);
            EXPECT_EQ(focus, c.focus);
            EXPECT_EQ(field, c.path_field);
            EXPECT_EQ(editing, c.editing);
        }
    }
}

// The keypad with NumLock on types digits, an enhanced keyboard's grey keys
// give 0xE0: both keep the scan codes the list and the paging go by.
TEST_F(SelectorKeys, KeypadAndGreyKeysActByTheirScanCodes) {
    Make_Numbered(25);
    const Step steps[] = {
        {"Tab into the list", keys::Tab, {"F00.BIN", 0, Size_Text(0)}},
        {"keypad 2", {'2', 0x50}, {"F00.BIN", 1, Size_Text(1)}},
        {"grey Down", {0xE0, 0x50}, {"F00.BIN", 2, Size_Text(2)}},
        {"keypad 8", {'8', 0x48}, {"F00.BIN", 1, Size_Text(1)}},
        {"grey Up", {0xE0, 0x48}, {"F00.BIN", 0, Size_Text(0)}},
        {"keypad 3", {'3', 0x51}, {"F09.BIN", 0, Size_Text(9)}},
        {"grey PgDn", {0xE0, 0x51}, {"F15.BIN", 0, Size_Text(15)}},
        {"keypad 9", {'9', 0x49}, {"F06.BIN", 0, Size_Text(6)}},
        {"grey PgUp", {0xE0, 0x49}, {"F00.BIN", 0, Size_Text(0)}},
    };
    std::vector<platform::KeyStroke> ks;
    for (const Step& s : steps) ks.push_back(s.key);
    const std::vector<ListView> seen = Run_Keys(ks);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(seen[i], steps[i].after) << steps[i].what;
}

TEST_F(SelectorKeys, TabIntoAnEmptyListLandsOnPath) {
    int seen = -3;
    script().key(keys::Tab).idle(1);
    Then([&] { seen = Shown_Focus(); });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(seen, kPathButton);
}

// Each shortcut letter, from every place the focus can be.
struct Shortcut {
    char letter;
    int focus;               // the control it lands on
    bool closes;             // the dialog ends with this key
    BYTE error;              // when it closes
    const char* path_field;  // when it stays open
};

TEST_F(SelectorKeys, ShortcutLettersActFromEveryFocus) {
    Make_File("GAME.BIN", 1);
    Make_File("ON.D", 1, 'd');
    const Shortcut shortcuts[] = {
        {'q', kQuit, true, 2, nullptr},      {'Q', kQuit, true, 2, nullptr},
        {'o', kOk, true, 0, nullptr},        {'O', kOk, true, 0, nullptr},
        {'d', 4, false, 0, "D:\\*.*"},       {'D', 4, false, 0, "D:\\*.*"},
        {'c', 3, false, 0, "C:\\*.*"},       {'a', 1, false, 0, "C:\\*.*"},
        {'b', 2, false, 0, "C:\\*.*"},       {'e', 5, false, 0, "C:\\*.*"},
        {'F', 6, false, 0, "C:\\*.*"},       {'C', 3, false, 0, "C:\\*.*"},
        {'A', 1, false, 0, "C:\\*.*"},       {'B', 2, false, 0, "C:\\*.*"},
        {'E', 5, false, 0, "C:\\*.*"},       {'f', 6, false, 0, "C:\\*.*"},
        {27, kQuit, true, 2, nullptr},       // Esc
    };
    // 0 Tabs leave the focus on Quit, 1 on the list, 2 on Path, ... 9 on Ok.
    for (int tabs = 0; tabs < 10; ++tabs) {
        for (const Shortcut& s : shortcuts) {
            const bool esc = s.letter == 27;
            SCOPED_TRACE((esc ? std::string("Esc") : std::string("letter ") + s.letter) + " after " +
                         std::to_string(tabs) + " Tabs");
            Settle();
            for (int i = 0; i < tabs; ++i) script().key(keys::Tab).idle(1);
            script().key(esc ? keys::Esc : keys::for_char(static_cast<uint8_t>(s.letter))).idle(1);
            int focus = -3;
            std::string field;
            if (!s.closes) {
                Then([&] {
                    focus = Shown_Focus();
                    field = Path_Field();
                });
                script().key(keys::Esc).idle(1);
            }
            Open();
            EXPECT_TRUE(script().script_done());
            if (s.closes) {
                EXPECT_EQ(Error, s.error);
            } else {
                EXPECT_EQ(focus, s.focus);
                EXPECT_EQ(field, s.path_field);
                EXPECT_EQ(Error, 2);
            }
        }
    }
}

TEST_F(SelectorKeys, PEditsThePathFromEveryFocus) {
    Make_File("GAME.BIN", 1);
    for (int tabs = 0; tabs < 10; ++tabs) {
        for (char letter : {'p', 'P'}) {
            SCOPED_TRACE(std::string("letter ") + letter + " after " + std::to_string(tabs) + " Tabs");
            bool editing = false, hidden_after = false;
            int focus_after = -3;
            std::string field_after;
            Settle();
            for (int i = 0; i < tabs; ++i) script().key(keys::Tab).idle(1);
            script().key(keys::for_char(static_cast<uint8_t>(letter))).idle(1);
            Then([&] {
                const platform::Video& v = platform::pc().video;
                const platform::CursorPos c = v.cursor(v.active_page());
                editing = v.cursor_visible() && c.col == X + 14 && c.row == Y + 13;
            });
            script().key(keys::Esc).idle(1);  // ends the edit: the same path is listed again
            Then([&] {
                hidden_after = !platform::pc().video.cursor_visible();
                focus_after = Shown_Focus();
                field_after = Path_Field();
            });
            script().key(keys::Esc).idle(1);
            Open();
            EXPECT_TRUE(script().script_done());
            EXPECT_TRUE(editing) << "the text cursor stands at the start of the path field";
            EXPECT_TRUE(hidden_after);
            EXPECT_EQ(focus_after, kPathButton);
            EXPECT_EQ(field_after, "C:\\*.*");
            EXPECT_EQ(Error, 2);
        }
    }
}

// A path typed into the field is only a candidate: the reload takes it or drops it.
struct TypedPath {
    const char* typed;
    const char* field;  // what the field shows afterwards
    const char* top;    // the list's first row afterwards
};

TEST_F(SelectorKeys, TypedPathsAreTakenOrDropped) {
    Make_File("GAME.BIN", 1);
    Make_File("ON.D", 1, 'd');
    const TypedPath cases[] = {
        {"d:\\*.*", "d:\\*.*", "ON.D"},          // a drive letter in lower case
        {"D:", "D:\\", ""},                       // a bare drive gets its backslash
        {"1:\\*.*", "C:\\*.*", "GAME.BIN"},      // no such drive
        {"Z:\\*.*", "C:\\*.*", "GAME.BIN"},      // a letter that is not mapped
        {"C:\\NOWHERE\\*.*", "C:\\*.*", "GAME.BIN"},
        {"GAME.BIN", "C:\\*.*", "GAME.BIN"},     // no backslash: no directory to check
        {"C:\\G*.*", "C:\\G*.*", "GAME.BIN"},    // a mask of the user's own
    };
    for (const TypedPath& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string field, top;
        Settle();
        script().key(keys::for_char('p')).idle(1).key(keys::F(1)).idle(1).type(c.typed).key(keys::Enter).idle(1);
        Then([&] {
            field = Path_Field();
            top = List_Row(0);
        });
        script().key(keys::Esc).idle(1);
        Open();
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(top, c.top);
    }
}

TEST_F(SelectorKeys, MissingDriveChangesNothingButTheFocus) {
    Make_File("GAME.BIN", 1);
    std::vector<uint8_t> before, after;
    auto window = [] { return std::vector<uint8_t>(Cell(0, 0), Cell(0, 0) + 4000); };
    script().key(keys::Tab).idle(1);
    Then([&] { before = window(); });
    script().key(keys::for_char('e')).idle(1);  // Disk E is not mapped
    script().key(keys::Tab).idle(1).key(keys::Tab).idle(1).key(keys::Tab).idle(1).key(keys::Tab).idle(1);  // back round to the list
    Then([&] { after = window(); });
    script().key(keys::Esc).idle(1);
    Open();
    ASSERT_EQ(before.size(), 4000u);
    EXPECT_TRUE(before == after);
}

// A candidate the reload turns down leaves the list, its window and the free
// field as they were; one it takes shows the list from its top.
struct Candidate {
    const char* what;
    std::function<void(ScriptedHost&)> propose;
    bool taken;
};

TEST_F(SelectorKeys, ARejectedCandidateKeepsTheWindowWhereItWas) {
    Make_Numbered(25);
    auto typed = [](const char* path) {
        return [path](ScriptedHost& h) {
            h.key(keys::for_char('p')).idle(1).key(keys::F(1)).idle(1).type(path).key(keys::Enter).idle(1);
        };
    };
    const Candidate cases[] = {
        {"Disk E, not mapped", [](ScriptedHost& h) { h.key(keys::for_char('e')).idle(1); }, false},
        {"a typed directory that does not exist", typed("C:\\NOWHERE\\*.*"), false},
        {"a typed drive that is not mapped", typed("Z:\\*.*"), false},
        {"Disk C", [](ScriptedHost& h) { h.key(keys::for_char('c')).idle(1); }, true},
    };
    for (const Candidate& c : cases) {
        SCOPED_TRACE(c.what);
        std::string top, free_before, free_after, field;
        Settle();
        script().key(keys::PgDn).idle(1);
        Then([&] { free_before = Free_Field(); });
        c.propose(script());
        Then([&] {
            top = List_Row(0);
            free_after = Free_Field();
            field = Path_Field();
        });
        script().key(keys::Esc).idle(1);
        Open();
        EXPECT_EQ(top, c.taken ? "F00.BIN" : "F09.BIN");
        EXPECT_EQ(field, "C:\\*.*");
        if (!c.taken) {
            EXPECT_EQ(free_after, free_before);
        }
        EXPECT_NE(free_after, std::string(10, ' '));
    }
}

TEST_F(SelectorKeys, EnteringASubdirectoryAndBackKeepsTheMask) {
    Make_File("GAMES/SUB/DEEP.BIN", 1);
    Make_File("GAMES/TOP.BIN", 1);
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> lists;
    auto look = [&] {
        fields.push_back(Path_Field());
        std::vector<std::string> rows;
        for (int i = 0; i < 4; ++i) rows.push_back(List_Row(i));
        lists.push_back(rows);
    };
    script().key(keys::Tab).idle(1).key(keys::Enter).idle(1);  // "." : nothing
    Then(look);
    script().key(keys::Down).idle(1).key(keys::Down).idle(1).key(keys::Enter).idle(1);  // SUB
    Then(look);
    script().key(keys::Up).idle(1).key(keys::Enter).idle(1);  // ".." back up
    Then(look);
    script().key(keys::Enter).idle(1);  // the cursor is still on "..": the root
    Then(look);
    script().key(keys::Esc).idle(1);
    Open("C:\\GAMES\\*.*");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], "C:\\GAMES\\*.*");
    EXPECT_EQ(lists[0], (std::vector<std::string>{".", "..", "SUB", "TOP.BIN"}));
    EXPECT_EQ(fields[1], "C:\\GAMES\\SUB\\*.*");
    EXPECT_EQ(lists[1], (std::vector<std::string>{".", "..", "DEEP.BIN", ""}));
    EXPECT_EQ(fields[2], "C:\\GAMES\\*.*");
    EXPECT_EQ(fields[3], "C:\\*.*");
    EXPECT_EQ(lists[3], (std::vector<std::string>{"GAMES", "", "", ""}));
}

TEST_F(SelectorKeys, ATypedMaskIsCarriedIntoSubdirectories) {
    Make_File("OLD.BIN/IN.BIN", 1);
    Make_File("OLD.BIN/NOTES.TXT", 1);
    Make_File("GAME.BIN", 1);
    Make_File("README.TXT", 1);
    std::vector<std::string> first, second;
    std::string field;
    script().key(keys::Tab).idle(1);
    Then([&] { first = {List_Row(0), List_Row(1), List_Row(2)}; });
    script().key(keys::Down).idle(1).key(keys::Enter).idle(1);
    Then([&] {
        field = Path_Field();
        second = {List_Row(0), List_Row(1)};
    });
    script().key(keys::Esc).idle(1);
    Open("C:\\*.BIN");
    EXPECT_EQ(first, (std::vector<std::string>{"GAME.BIN", "OLD.BIN", ""}));
    EXPECT_EQ(field, "C:\\OLD.BIN\\*.BIN");
    EXPECT_EQ(second, (std::vector<std::string>{"IN.BIN", ""}));
}

TEST_F(SelectorKeys, EnteringAShorterDirectoryMovesTheCursorOntoItsLastEntry) {
    Make_Numbered(6);
    Make_Dir("SMALL");              // sorts after F05.BIN: entry 6
    Make_File("TINY/X.BIN", 5);     // entry 7
    struct Case {
        const char* dir;
        int entry;
        int marks;         // the row of its last entry
        const char* size;  // that entry's size, shown in the pass after the reload
    };
    const Case cases[] = {
        {"SMALL", 6, 1, " Directory"},  // "..", the last of "." and ".."
        {"TINY", 7, 2, "         5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        int marks = -3;
        uint8_t old_row_mark = 0;
        std::string size;
        Settle();
        script().key(keys::Tab).idle(1);
        for (int i = 0; i < c.entry; ++i) script().key(keys::Down).idle(1);
        script().key(keys::Enter).idle(1);
        Then([&] {
            marks = Marks_Row();
            old_row_mark = Ch(X + 3, Y + 2 + c.entry);
            size = Size_Field();
        });
        script().key(keys::Esc).idle(1);
        Open();
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(old_row_mark, ' ');
        EXPECT_EQ(size, c.size);
    }
}

// Paths near the 80-character limit: eight levels of eight-letter names make
// C:\AAAAAAAA\...\HHHHHHHH, 74 characters, and 78 with \*.*.
struct DeepCase {
    const char* entry;
    bool entered;
};

TEST_F(SelectorKeys, DirectoriesWhosePathWouldPassEightyCharactersAreNotEntered) {
    std::string deep;
    std::string dos = "C:";
    for (char c = 'A'; c <= 'H'; ++c) {
        deep += std::string(8, c) + "/";
        dos += "\\" + std::string(8, c);
    }
    const DeepCase cases[] = {
        {"I", true},          // C:\...\HHHHHHHH\I\*.* is exactly 80 characters
        {"JJ", false},        // 81
        {"KKKKKKKK", false},  // 87
    };
    for (const DeepCase& c : cases) Make_Dir(deep + c.entry);
    Make_File(deep + "I/X.BIN", 1);
    const std::string start = dos + "\\*.*";
    ASSERT_EQ(start.size(), 78u);
    for (int i = 0; i < 3; ++i) {
        const DeepCase& c = cases[i];
        SCOPED_TRACE(c.entry);
        std::string field;
        std::vector<std::string> rows;
        Settle();
        script().key(keys::Tab).idle(1);
        for (int d = 0; d < 2 + i; ++d) script().key(keys::Down).idle(1);  // past "." and ".."
        script().key(keys::Enter).idle(1);
        Then([&] {
            field = Path_Field();
            rows = {List_Row(0), List_Row(1), List_Row(2)};
        });
        script().key(keys::for_char('o')).idle(1);
        Open(start.c_str());
        EXPECT_EQ(Error, 0);
        EXPECT_EQ(field, start.substr(0, 30)) << "the field shows the first 30 characters";
        if (c.entered) {
            EXPECT_EQ(std::string(File_Path), dos + "\\I");
            EXPECT_EQ(std::string(File_Name), "*.*");
            EXPECT_EQ(rows, (std::vector<std::string>{".", "..", "X.BIN"}));
        } else {
            EXPECT_EQ(std::string(File_Path), dos);
            EXPECT_EQ(rows, (std::vector<std::string>{".", "..", "I"}));
        }
        EXPECT_LE(Str_Len(File_Path), 80);
    }
}

}  // namespace
}  // namespace selector_test
