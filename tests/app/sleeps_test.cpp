// Every key shows its effect before the program sleeps until input: a wait
// that a pass goes through on its way to drawing keeps the retrace's pace, and
// only the wait of a pass that looked for input and found none may sleep.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/mainloop.h"
#include "platform/keymap.h"
#include "platform/scripted/scripted_host.h"

namespace {

namespace keys = platform::keys;
using platform::KeyStroke;
using platform::scripted::Frame;
using platform::scripted::InputSleep;
using platform::scripted::ScriptedHost;

// More polls than any screen takes to draw what a key changed and settle; a
// sleep until input skips what is left of them.
constexpr int kSettle = 40;

// The input after the key, which must change nothing: a key no screen uses,
// or, where every key acts (the help page, the closing screen), the pointer
// moved within the cell where the main screen put it.
enum Then { Unused_Key, Pointer_Stays };

// One key press to test, with the steps that lead to its screen and the kind of input that follows
// it.
struct Case {
    const char* what;
    std::function<void(ScriptedHost&)> reach;  // from the started main screen to the screen the key is for
    // Some cases give a character and a scan code directly: {'2', 0x50} is the keypad's 2, and {0,
    // 0x0F} is Shift+Tab, which has no character.
    KeyStroke key;
    Then then = Unused_Key;
};

// Adds no steps, because the program starts on this screen.
void Main_Screen(ScriptedHost&) {}
// Each key in these helpers is followed by a full pause, so its screen is up before the next key
// arrives.
void Help_Page(ScriptedHost& h) { h.key(keys::F(1)).idle(kSettle); }
// F2 is a toggle, so a case that presses it after this helper switches Dev OS off again.
void Dev_OS_On(ScriptedHost& h) { h.key(keys::F(2)).idle(kSettle); }
void Bank_Editor(ScriptedHost& h) { h.key(keys::F(8)).idle(kSettle); }
void Selector(ScriptedHost& h) { h.type("s").idle(kSettle); }
// The helpers build on one another: this one sends s and Tab, each with its own pause, and
// Selector_List_End adds End.
void Selector_List(ScriptedHost& h) { Selector(h); h.key(keys::Tab).idle(kSettle); }
void Selector_List_End(ScriptedHost& h) { Selector_List(h); h.key(keys::End).idle(kSettle); }
void Path_Editor(ScriptedHost& h) { Selector(h); h.type("p").idle(kSettle); }
void Path_Editor_Left(ScriptedHost& h) { Path_Editor(h); h.key(keys::Left).idle(kSettle); }
void Transfer_Prompt(ScriptedHost& h) { Selector(h); h.type("o").idle(kSettle); }

// A row's characters, with those outside printable ASCII as dots.
std::string Row_Text(const Frame& f, int row) {
    std::string text = f.text(0, row, platform::kCols);
    for (char& ch : text) {
        // Works whether char is signed or not: the block character 0xDB is negative and below 0x20
        // in the first case, and above 0x7E in the second.
        if (ch < 0x20 || ch > 0x7E) ch = '.';
    }
    return text;
}

// Names the first differing cell, row by row from the top left, and quotes its row from both
// pictures, which usually shows what was drawn too late.
std::string Describe_Difference(const Frame& slept, const Frame& settled) {
    for (int row = 0; row < platform::kRows; ++row) {
        for (int col = 0; col < platform::kCols; ++col) {
            if (slept.ch(col, row) == settled.ch(col, row) && slept.attr(col, row) == settled.attr(col, row)) continue;
            // With column 79 and row 24 the text takes 51 characters and a closing zero, which
            // fits in 64.
            char cell[64];
            std::snprintf(cell, sizeof cell, "cell (%d, %d) holds %02X/%02X while asleep, %02X/%02X after", col, row,
                          slept.ch(col, row), slept.attr(col, row), settled.ch(col, row), settled.attr(col, row));
            return std::string(cell) + " the next input; its row while asleep: \"" + Row_Text(slept, row) +
                   "\", after: \"" + Row_Text(settled, row) + "\"";
        }
    }
    return "the cells agree; the cursor, blink or pointer differ";
}

class Sleeps : public app_test::Front {
protected:
    // A folder with more entries than the list shows, a directory first.
    void Fill_Drive() {
        // "Enter on a directory" relies on this being the list's first entry, and "Enter on a
        // file" on a GAME file being the last.
        std::filesystem::create_directory(dir_ / "AAA");
        for (int i = 1; i <= 14; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "GAME%02d.A26", i);
            Write_File(dir_ / name, app_test::Bytes(4096, 0xEA));
        }
    }

    // Scripts the way to the screen, the key, a pause, an input that changes nothing, and another
    // pause, then runs the program until the script is used up. The picture at the sleep after the
    // key must equal the one at the last sleep. If they differ, part of the key's effect appeared
    // only once other input had woken the program.
    void Check(const Case& c) {
        SCOPED_TRACE(c.what);
        Restart();
        Fill_Drive();
        c.reach(host());
        host().key(c.key).idle(kSettle);
        // The number of steps so far is the index of the step added next, the input after the key.
        // A sleep that begins after the key and lasts until that input has this index in wakes_at.
        const size_t then_step = host().steps();
        if (c.then == Unused_Key) {
            host().key(keys::F(10));
        } else {
            host().move(45, 12);
        }
        // Gives the program time to draw whatever the key left undone, so the last sleep shows the
        // settled screen.
        host().idle(kSettle);
        try {
            // No quit is completed by the script, so this call must not return: when the steps run
            // out, the next sleep until input throws.
            Ctrl_Main();
            ADD_FAILURE() << "the program ended instead of waiting";
            return;
        } catch (const platform::scripted::ScriptError& e) {
            // Another script error would mean that the run broke off somewhere else, so it must
            // not pass for the expected end.
            ASSERT_NE(std::string(e.what()).find("sleeps until input"), std::string::npos) << e.what();
        }
        const std::vector<InputSleep>& log = host().input_sleep_log();
        const InputSleep* slept = nullptr;
        // The first match is taken, because a sleep that comes too early is the one that would
        // still show the old picture.
        for (const InputSleep& s : log) {
            if (s.wakes_at == then_step) {
                slept = &s;
                break;
            }
        }
        ASSERT_NE(slept, nullptr) << "the program never slept between the key and the next input";
        // The last sleep must be the one after the final step, with nothing left to wake it;
        // otherwise its picture would not be the settled one.
        ASSERT_EQ(log.back().wakes_at, host().steps());
        const Frame& settled = log.back().picture;
        EXPECT_TRUE(slept->picture == settled) << Describe_Difference(slept->picture, settled);
    }
};

TEST_F(Sleeps, EveryKeyOfTheMainScreenShowsItsEffectBeforeTheSleep) {
    // Keys without a visible effect belong here too: F3 under Dev OS and z must also lead to a
    // sleep with the picture complete. Cases that open the help page or the closing screen are
    // followed by the pointer, since F10 would act there.
    const Case cases[] = {
        {"Up", Main_Screen, keys::Up},
        {"Down", Main_Screen, keys::Down},
        {"Left", Main_Screen, keys::Left},
        {"Right", Main_Screen, keys::Right},
        {"Home", Main_Screen, keys::Home},
        {"End", Main_Screen, keys::End},
        {"the keypad's 2 with Num Lock on", Main_Screen, {'2', 0x50}},
        {"+", Main_Screen, keys::for_char('+')},
        {"-", Main_Screen, keys::for_char('-')},
        {"F2 switches Dev OS on", Main_Screen, keys::F(2)},
        {"F2 switches Dev OS off", Dev_OS_On, keys::F(2)},
        {"F3", Main_Screen, keys::F(3)},
        {"F3 locked by Dev OS", Dev_OS_On, keys::F(3)},
        {"F4", Main_Screen, keys::F(4)},
        {"F5", Main_Screen, keys::F(5)},
        {"F6", Main_Screen, keys::F(6)},
        {"F7", Main_Screen, keys::F(7)},
        {"Shift+F7", Main_Screen, {0, 0x5A}},
        {"F8 opens the Bank editor", Main_Screen, keys::F(8)},
        {"F9 opens the Address editor", Main_Screen, keys::F(9)},
        {"F1 opens the help page", Main_Screen, keys::F(1), Pointer_Stays},
        {"? opens the help page", Main_Screen, keys::for_char('?'), Pointer_Stays},
        {"s opens the selector", Main_Screen, keys::for_char('s')},
        {"S", Main_Screen, keys::for_char('S')},
        {"c opens the selector for a dump", Main_Screen, keys::for_char('c')},
        {"C", Main_Screen, keys::for_char('C')},
        {"a with nothing sent yet", Main_Screen, keys::for_char('a')},
        {"A", Main_Screen, keys::for_char('A')},
        {"r resets the port", Main_Screen, keys::for_char('r')},
        {"R", Main_Screen, keys::for_char('R')},
        {"l shows the command line", Main_Screen, keys::for_char('l')},
        {"L", Main_Screen, keys::for_char('L')},
        {"q quits to the closing screen", Main_Screen, keys::for_char('q'), Pointer_Stays},
        {"Q", Main_Screen, keys::for_char('Q'), Pointer_Stays},
        {"a key the screen does not use", Main_Screen, keys::for_char('z')},
    };
    // An ASSERT that fails inside Check leaves just that call, so the remaining keys are still
    // tested.
    for (const Case& c : cases) Check(c);
}

TEST_F(Sleeps, EveryKeyOfTheLineEditorShowsItsEffectBeforeTheSleep) {
    // Right, End and Del come after one Left, so that the cursor has a character to its right to
    // pass over or delete. The Bank cases go through the same editor from the main screen.
    const Case cases[] = {
        {"a typed character", Path_Editor, keys::for_char('x')},
        {"Left", Path_Editor, keys::Left},
        {"Right", Path_Editor_Left, keys::Right},
        {"Home", Path_Editor, keys::Home},
        {"End", Path_Editor_Left, keys::End},
        {"Del", Path_Editor_Left, keys::Del},
        {"Backspace", Path_Editor, keys::Backspace},
        {"Ctrl+Backspace", Path_Editor, keys::CtrlBackspace},
        {"F1 empties the field", Path_Editor, keys::F(1)},
        {"Enter takes the path", Path_Editor, keys::Enter},
        {"Esc keeps the old path", Path_Editor, keys::Esc},
        {"a digit in the Bank field", Bank_Editor, keys::for_char('1')},
        {"Enter in the Bank field", Bank_Editor, keys::Enter},
        {"Esc in the Bank field", Bank_Editor, keys::Esc},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(Sleeps, EveryKeyOfTheSelectorShowsItsEffectBeforeTheSleep) {
    // Up, PgUp and Home start from the end of the list, since at its top they would have nowhere
    // to go, and Down, PgDn and End start from the top for the same reason. The last case first
    // brings up the transfer's prompt and then ends it.
    const Case cases[] = {
        {"Tab", Selector, keys::Tab},
        {"Shift+Tab", Selector, {0, 0x0F}},
        {"Down", Selector_List, keys::Down},
        {"Up", Selector_List_End, keys::Up},
        {"PgDn", Selector_List, keys::PgDn},
        {"PgUp", Selector_List_End, keys::PgUp},
        {"Home", Selector_List_End, keys::Home},
        {"End", Selector_List, keys::End},
        {"Enter on a directory", Selector_List, keys::Enter},
        {"Enter on a file starts the transfer", Selector_List_End, keys::Enter, Pointer_Stays},
        {"P opens the path editor", Selector, keys::for_char('p')},
        {"O with a mask for a name", Selector, keys::for_char('o'), Pointer_Stays},
        {"C opens drive C:", Selector, keys::for_char('c')},
        {"A asks for a drive that is not there", Selector, keys::for_char('a')},
        {"Q closes it", Selector, keys::for_char('q')},
        {"Esc closes it", Selector, keys::Esc},
        {"any key ends the transfer's prompt", Transfer_Prompt, keys::for_char('x')},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(Sleeps, EveryKeyOfTheHelpPageShowsItsEffectBeforeTheSleep) {
    // The tested key has already closed the page when the next input comes, so the main screen
    // receives it and the default unused key will do. F1 is included because it also opens the
    // page: here it must close it and not open it again.
    const Case cases[] = {
        {"Esc closes it", Help_Page, keys::Esc},
        {"a letter closes it", Help_Page, keys::for_char('x')},
        {"F1 closes it", Help_Page, keys::F(1)},
    };
    for (const Case& c : cases) Check(c);
}

}  // namespace
