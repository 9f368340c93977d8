/*
 * Runs DOS_Edit on scripted keys and checks the text it hands back, the global Error and what the
 * screen shows. The two table tests describe each edit as a list of steps, which Run_Case queues
 * on the scripted host before it calls DOS_Edit. The queue is consumed inside that call, so a look
 * at the field sees the editor while it waits for a key. The remaining tests queue their own
 * scripts for the colours, the screen state, keys typed ahead and termination.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editor.h"
#include "platform/keymap.h"
#include "support/fresh.h"
#include "system/files.h"

namespace {

namespace keys = platform::keys;
using platform::KeyStroke;

// A row takes 160 bytes, two per cell with the character first, so column 10 of row 5 is read at 5
// * 160 + 10 * 2 = 820. Blanks are kept, which is why expected strings spell out their trailing
// spaces.
std::string Row_Text(int col, int row, int len) {
    const uint8_t* page = platform::pc().video.page(0);
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(page[row * 160 + (col + i) * 2]);
    return s;
}

// One edit: the steps are keys, or a look at the field as the editor waits
// for the next key (what it shows and where the cursor stands).
struct Step {
    KeyStroke key{};
    bool look = false;
    std::string shows;  // the whole field, F1 cells
    // Counted from the field's left edge, not from the start of the text: with "abcdef" shown as
    // "cdef ", cell 4 is the position after the sixth character.
    int cursor = 0;     // cell within the field
};
Step K(KeyStroke k) { return Step{k, false, "", 0}; }
Step Look(std::string shows, int cursor) { return Step{{}, true, std::move(shows), cursor}; }
std::vector<Step> Typed(const char* text) {
    std::vector<Step> steps;
    // The cast keeps codes above 7Fh from turning negative where char is signed.
    for (; *text; ++text) steps.push_back(K(keys::for_char(static_cast<uint8_t>(*text))));
    return steps;
}
// n must not be negative, as the cast would turn it into a huge count.
std::vector<Step> Repeat(KeyStroke k, int n) { return std::vector<Step>(static_cast<size_t>(n), K(k)); }
// Joins step lists so that a case can chain Typed, Repeat and single steps; a is taken by value
// because it is extended and returned.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Passed to DOS_Edit in this order: column, row, the most characters typing may reach, and the
// width in cells.
struct Field { BYTE x, y, n, f; };
// One cell wider than its limit, so the cursor still has a blank cell after the second digit.
constexpr Field kBank{35, 19, 2, 3};
// Five cells for up to 80 characters, so that even short texts scroll.
constexpr Field kSmall{10, 5, 80, 5};
constexpr Field kPath{20, 8, 80, 31};

const char kForty[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

struct Case {
    const char* name;
    Field field;
    // Copied with strcpy, so it must fit in a STRING.
    const char* before;
    std::vector<Step> steps;
    const char* after;
    BYTE error;
};

void Run_Case(const Case& c) {
    SCOPED_TRACE(c.name);
    platform::scripted::ScriptedHost& host = Fresh_Program();
    for (const Step& s : c.steps) {
        if (!s.look) {
            host.key(s.key);
            continue;
        }
        // The check runs later, inside DOS_Edit, once the steps queued before it are used up; it
        // carries its own copies of the step and the field.
        host.call([s, f = c.field] {
            EXPECT_EQ(Row_Text(f.x, f.y, f.f), s.shows);
            EXPECT_EQ(platform::pc().video.cursor(0).col, f.x + s.cursor);
            EXPECT_EQ(platform::pc().video.cursor(0).row, f.y);
        });
    }
    STRING text;
    std::strcpy(text, c.before);
    // Neither 0 nor 2, the results the cases expect, so a call that leaves Error alone fails.
    Error = 77;
    DOS_Edit(text, c.field.x, c.field.y, c.field.n, c.field.f);
    EXPECT_STREQ(text, c.after);
    EXPECT_EQ(Error, c.error);
    // An edit that ends early would leave looks that never ran, and their checks would go
    // unnoticed.
    EXPECT_TRUE(host.script_done());
}

TEST(LineEditor, EditsAndEndings) {
    // The last case keeps only a pointer to these characters, so the string has to outlive the
    // loop.
    const std::string eighty(80, 'w');
    const Case cases[] = {
        {"bank: the third digit is refused", kBank, "",
         Typed("123") + std::vector{Look("12 ", 2), K(keys::Enter)}, "12", 0},
        {"Esc at once", kBank, "", {Look("   ", 0), K(keys::Esc)}, "", 2},
        {"Esc after typing keeps the caller's text", kSmall, "AB", Typed("xyz") + std::vector{K(keys::Esc)}, "AB", 2},
        {"Enter at once gives the text back", kSmall, "AB", {K(keys::Enter)}, "AB", 0},
        {"ABC: End, then Backspace", kSmall, "ABC",
         {Look("ABC  ", 0), K(keys::End), Look("ABC  ", 3), K(keys::Backspace), Look("AB   ", 2), K(keys::Enter)},
         "AB", 0},
        {"typing inserts at the cursor", kSmall, "AC", {K(keys::Right), K(keys::for_char('B')), K(keys::Enter)}, "ABC", 0},
        {"Del deletes under the cursor", kSmall, "ABC", {K(keys::Del), Look("BC   ", 0), K(keys::Enter)}, "BC", 0},
        {"Del and Right at the end do nothing", kSmall, "AB",
         {K(keys::End), K(keys::Del), K(keys::Right), Look("AB   ", 2), K(keys::Enter)}, "AB", 0},
        {"Backspace at the start does nothing", kSmall, "AB", {K(keys::Backspace), K(keys::Enter)}, "AB", 0},
        {"Ctrl+Backspace deletes and inserts nothing", kSmall, "AB",
         {K(keys::End), K(keys::CtrlBackspace), Look("A    ", 1), K(keys::Home), K(keys::CtrlBackspace), K(keys::Enter)},
         "A", 0},
        {"F1 empties the field", kSmall, "ABC", {K(keys::End), K(keys::F(1)), Look("     ", 0), K(keys::Enter)}, "", 0},
        {"F1 then Esc keeps the caller's text", kSmall, "ABC", {K(keys::F(1)), K(keys::Esc)}, "ABC", 2},
        {"keypad digits and point type with Num Lock on", kSmall, "",
         {K({'4', 0x4B}), K({'6', 0x4D}), K({'7', 0x47}), K({'1', 0x4F}), K({'.', 0x53}), K(keys::Enter)}, "4671.", 0},
        {"the section sign types, codes from A0h do not", kSmall, "",
         {K({0x15, 0}), K({0x9F, 0}), K({0xA0, 0}), K({0xE1, 0}), Look("\x15\x9F   ", 2), K(keys::Enter)}, "\x15\x9F", 0},
        {"control codes and keys without a character type nothing", kSmall, "",
         {K(keys::Tab), K({0x01, 0x1E}), K(keys::PgUp), K(keys::Ins), K(keys::Enter)}, "", 0},
        {"a full text refuses more", {10, 5, 3, 6}, "", Typed("abcd") + std::vector{K(keys::Enter)}, "abc", 0},
        {"a text longer than its limit shortens but does not grow", {10, 5, 3, 8}, "ABCDE",
         {K(keys::End), K(keys::for_char('x')), K(keys::Backspace), K(keys::Backspace), K(keys::Backspace),
          K(keys::for_char('y')), K(keys::for_char('z')), K(keys::Enter)},
         "ABy", 0},
        {"a limit above 80 is held to a STRING's 80", {0, 5, 200, 40}, "",
         Repeat(keys::for_char('w'), 85) + std::vector{K(keys::Enter)}, eighty.c_str(), 0},
    };
    for (const Case& c : cases) Run_Case(c);
}

// A text longer than its field: the view scrolls only as the keys say.
TEST(LineEditor, ScrollingView) {
    // Even with text hidden to the right, the last of the 31 cells stays blank. The thirtieth
    // Right moves into it without scrolling; the next one shifts the view by one.
    const std::string first30 = std::string(kForty, 30) + " ";
    // After End the cursor stands behind character 40 in cell 30, so the view starts at index 40 -
    // 30 = 10.
    const std::string from11 = std::string(kForty + 10, 30) + " ";
    // In the five-cell cases, eight Rights put the cursor at index 8 in cell 4, so the view starts
    // at index 4 with E. Four Lefts reach cell 0 without scrolling. Backspace there removes D, and
    // the view start drops to 3 so that the same letters stay in view.
    const Case cases[] = {
        {"40 characters in 31 cells: End and Home", kPath, kForty,
         {Look(first30, 0), K(keys::End), Look(from11, 30), K(keys::Home), Look(first30, 0), K(keys::Enter)}, kForty, 0},
        {"Right into the blank last cell, then one more scrolls", kPath, kForty,
         Repeat(keys::Right, 29) + std::vector{Look(first30, 29), K(keys::Right), Look(first30, 30), K(keys::Right),
                                               Look(std::string(kForty + 1, 30) + " ", 30), K(keys::Enter)},
         kForty, 0},
        {"typing in the last cell inserts before the hidden character", kPath, kForty,
         Repeat(keys::Right, 30) + std::vector{K(keys::for_char('#')), K(keys::Enter)},
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd#efghijklmn", 0},
        // ABCDEFGHIJKL in a 5-cell field, scrolled to start at the fifth character.
        {"Left in the first cell scrolls back one", kSmall, "ABCDEFGHIJKL",
         Repeat(keys::Right, 8) + Repeat(keys::Left, 4) + std::vector{Look("EFGH ", 0), K(keys::Left), Look("DEFG ", 0),
                                                                       K(keys::Enter)},
         "ABCDEFGHIJKL", 0},
        {"Backspace in the first cell deletes the hidden character before it", kSmall, "ABCDEFGHIJKL",
         Repeat(keys::Right, 8) + Repeat(keys::Left, 4) + std::vector{K(keys::Backspace), Look("EFGH ", 0), K(keys::Enter)},
         "ABCEFGHIJKL", 0},
        {"Del never scrolls the view", kSmall, "ABCDEF",
         {K(keys::End), Look("CDEF ", 4), K(keys::Left), K(keys::Del), Look("CDE  ", 3), K(keys::Enter)}, "ABCDE", 0},
        {"typing past the last cell scrolls", kSmall, "", Typed("abcdef") + std::vector{Look("cdef ", 4), K(keys::Enter)},
         "abcdef", 0},
        {"End on a text that fits", kSmall, "ABCD", {K(keys::End), Look("ABCD ", 4), K(keys::Enter)}, "ABCD", 0},
    };
    for (const Case& c : cases) Run_Case(c);
}

TEST(LineEditor, DrawsInTheCallersColoursAndGivesBackTheScreenState) {
    platform::scripted::ScriptedHost& host = Fresh_Program();
    DOS_Ink = 14;
    DOS_Paper = 3;
    DOS_Mouse_On();
    // Queued ahead of the keys, so it sees the field still empty: blank cells must carry the
    // colours too. The attribute is paper * 16 + ink, here 3 * 16 + 14 = 0x3E.
    host.call([] {
        EXPECT_FALSE(platform::pc().mouse.visible()) << "hidden while editing";
        EXPECT_TRUE(platform::pc().video.cursor_visible());
        for (int c = 34; c < 39; ++c) EXPECT_EQ(platform::pc().video.page(0)[21 * 160 + c * 2 + 1], 0x3E) << c;
    });
    host.key(keys::for_char('9')).key(keys::Esc);
    // Column 39 is the first cell right of the field (34 + 5), marked to catch a draw that runs
    // too far.
    platform::pc().video.page(0)[21 * 160 + 39 * 2] = 'Z';
    STRING text = "";
    DOS_Edit(text, 34, 21, 4, 5);
    EXPECT_EQ(Error, 2);
    // Key holds the character code of Esc and RawKey its scan code.
    EXPECT_EQ(Key, 0x1B);
    EXPECT_EQ(RawKey, 0x01);
    EXPECT_EQ(DOS_Ink, 14);
    EXPECT_EQ(DOS_Paper, 3);
    EXPECT_TRUE(platform::pc().mouse.visible());
    EXPECT_TRUE(platform::pc().video.cursor_visible());
    EXPECT_EQ(Row_Text(34, 21, 5), "9    ") << "the field shows the text as last drawn";
    EXPECT_EQ(platform::pc().video.page(0)[21 * 160 + 39 * 2], 'Z') << "nothing drawn past the field";
}

TEST(LineEditor, KeysTypedAheadAreDropped) {
    platform::scripted::ScriptedHost& host = Fresh_Program();
    host.key(keys::for_char('x')).key(keys::Enter);
    // This goes straight into the keyboard buffer, while x and Enter wait in the script until the
    // editor asks for keys. Were z not dropped, the text would come back as "zx".
    platform::pc().keyboard.push(keys::for_char('z'));  // typed before the editor opened
    STRING text = "";
    DOS_Edit(text, 10, 5, 10, 11);
    EXPECT_STREQ(text, "x");
}

TEST(LineEditor, TerminationEndsTheEditAsEsc) {
    platform::scripted::ScriptedHost& host = Fresh_Program();
    // No Enter or Esc follows, so the request alone must end the edit. The a typed first makes the
    // edited text differ from "old", which shows that the change is discarded.
    host.key(keys::for_char('a')).call([] { platform::request_termination(); });
    STRING text = "old";
    DOS_Edit(text, 10, 5, 10, 11);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(Error, 2);
}

}  // namespace
