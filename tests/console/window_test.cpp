/*
 * Checks windows and buttons cell by cell against a copy of the screen taken before drawing. The
 * fixture lays down a pattern and saves it. A test then draws a shape and sorts the cells into
 * frame, shadow and background, where the background must match the copy byte for byte. Tests that
 * loop over cases call SetUp again for each one, because a shape left from the case before would
 * be taken for a stray write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/console_cells.h"
#include "console/window.h"
#include "support/fresh.h"

namespace {

class Shapes : public ::testing::Test {
protected:
    void SetUp() override {
        Fresh_Program();
        Fill_Pattern();
        // Taken after the pattern is drawn, so a cell that a test alters by hand later on no
        // longer counts as unchanged.
        before_.assign(Cell(0, 0), Cell(0, 0) + 4000);
    }
    uint8_t old_ch(int x, int y) const { return before_[(y * 80 + x) * 2]; }
    uint8_t old_attr(int x, int y) const { return before_[(y * 80 + x) * 2 + 1]; }
    bool unchanged(int x, int y) const { return std::memcmp(Cell(x, y), &before_[(y * 80 + x) * 2], 2) == 0; }
    std::vector<uint8_t> before_;
};

TEST_F(Shapes, WindowWithShadowCellByCell) {
    DOS_Window(16, 3, 64, 20, 15, 1, 1);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            const bool in_window = x >= 16 && x <= 64 && y >= 3 && y <= 20;
            // The shadow lies one row down and two columns right of the window. For (16,3) to
            // (64,20) that is row 21 from column 18, and columns 65 and 66 from row 4 down to row
            // 21, corner included.
            const bool in_shadow = !in_window && ((y == 21 && x >= 18 && x <= 64) ||
                                                  ((x == 65 || x == 66) && y >= 4 && y <= 21));
            if (in_window) {
                uint8_t expect = ' ';
                // Double-line frame characters of code page 437: corners C9, BB, C8 and BC,
                // horizontal CD, vertical BA.
                if (y == 3) expect = x == 16 ? 0xC9 : x == 64 ? 0xBB : 0xCD;
                else if (y == 20) expect = x == 16 ? 0xC8 : x == 64 ? 0xBC : 0xCD;
                else if (x == 16 || x == 64) expect = 0xBA;
                ASSERT_EQ(Ch(x, y), expect) << x << "," << y;
                ASSERT_EQ(Attr(x, y), 0x1F) << x << "," << y;
            } else if (in_shadow) {
                ASSERT_EQ(Ch(x, y), old_ch(x, y)) << x << "," << y;
                // A shadowed cell keeps its character and bit 7 and becomes dark grey on black.
                // Fill_Pattern masks attributes with 7F, so bit 7 is 0 all over this screen and
                // the result is 08.
                ASSERT_EQ(Attr(x, y), (old_attr(x, y) & 0x80) | 0x08) << x << "," << y;
            } else {
                ASSERT_TRUE(unchanged(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(Shapes, ShadowKeepsTheBlinkBit) {
    // (20,11) is the outer corner of the shadow of a window that ends at (18,10). F4 keeps only
    // its top bit, 80, and gains 08.
    Cell(20, 11)[1] = 0xF4;
    DOS_Window(10, 5, 18, 10, 15, 1, 1);
    EXPECT_EQ(Attr(20, 11), 0x88);
}

// A window and the part of its shadow that still fits on the screen.
struct TrimCase {
    int x1, y1, x2, y2;
    int bottom_row;        // -1: no bottom strip
    int right_columns;     // 0, 1 or 2
    int right_last_row;
};

TEST_F(Shapes, ShadowIsTrimmedAtTheScreenEdges) {
    // A window ending on row 24 has no bottom strip, and its right strip stops at 24 instead of
    // 25. One ending at column 79 has no right strip, at 78 it has one column, at 77 both. With 0
    // right columns the last row is not used, as no x can match.
    const TrimCase cases[] = {
        {10, 20, 30, 24, -1, 2, 24},
        {60, 2, 79, 8, 9, 0, 0},
        {60, 2, 78, 8, 9, 1, 9},
        {60, 2, 77, 8, 9, 2, 9},
    };
    for (const auto& c : cases) {
        SetUp();
        DOS_Window(c.x1, c.y1, c.x2, c.y2, 15, 1, 1);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2) continue;
                const bool bottom = y == c.bottom_row && x >= c.x1 + 2 && x <= c.x2;
                const bool right = x > c.x2 && x <= c.x2 + c.right_columns && y >= c.y1 + 1 && y <= c.right_last_row;
                if (bottom || right) {
                    ASSERT_EQ(Attr(x, y), (old_attr(x, y) & 0x80) | 0x08) << c.x2 << "/" << c.y2 << " at " << x << "," << y;
                } else {
                    ASSERT_TRUE(unchanged(x, y)) << c.x2 << "/" << c.y2 << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Shapes, WindowOfHeightTwoHasOnlyItsFrameRows) {
    DOS_Window(0, 0, 5, 1, 14, 2, 0);
    EXPECT_EQ(Text(0, 0, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(Text(0, 1, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
    EXPECT_TRUE(unchanged(0, 2));
    // A shadow would darken this cell, right of the second row; the last argument 0 asks for none.
    EXPECT_TRUE(unchanged(6, 1));
}

TEST_F(Shapes, MainScreenButtonWithHotKeyAndHalfBlockShadow) {
    for (int x = 60; x < 80; ++x) {
        // A known grey-on-grey ground under the shadow: where a half block falls, 77 becomes 70,
        // the same paper with black ink.
        Cell(x, 17)[1] = 0x77;
        Cell(x, 18)[1] = 0x77;
    }
    DOS_Draw_Button_Shape("   Send File  ", 63, 17, 15, 5, 0, 2, 3, 14, 1, 1, 1, 1);
    EXPECT_EQ(Text(63, 17, 14), "   Send File  ");
    // The hot key position counts from the start of the text: 63 + 3 = 66 is the S, in ink 14 on
    // paper 5.
    for (int x = 63; x <= 76; ++x) EXPECT_EQ(Attr(x, 17), x == 66 ? 0x5E : 0x5F) << x;
    // A lower half block beside the button and upper half blocks below it, shifted one column
    // right, make a shadow half a row high.
    EXPECT_EQ(Ch(77, 17), 0xDC);
    EXPECT_EQ(Attr(77, 17), 0x70);
    for (int x = 64; x <= 77; ++x) {
        EXPECT_EQ(Ch(x, 18), 0xDF);
        EXPECT_EQ(Attr(x, 18), 0x70);
    }
    EXPECT_EQ(Attr(63, 18), 0x77);
    EXPECT_EQ(Attr(78, 17), 0x77);
}

// One button state and the four characters and attributes it must produce.
struct ButtonCase {
    const char* what;
    uint8_t select, flag, hotkey_pos, activity;
    const char* face;       // the four cells of the button's row
    uint8_t attrs[4];
};

// Selection puts 10 and 11 over the first and last cell, and flag 1 puts a dot in the last. The
// hot key ink goes by position, even onto a mark, and FF means no hot key. Activity 2 overrides
// all these colours with the asleep pair but still draws the marks.
TEST_F(Shapes, ButtonStates) {
    // Text " Ok ", ink 15 paper 4, hot key ink 14, asleep 0 on 0, select ink 15: the selector's colours.
    const ButtonCase cases[] = {
        {"plain", 0, 2, 1, 1, " Ok ", {0x4F, 0x4E, 0x4F, 0x4F}},
        {"selected", 1, 2, 1, 1, "\x10Ok\x11", {0x4F, 0x4E, 0x4F, 0x4F}},
        {"hot key on the mark", 1, 2, 0, 1, "\x10Ok\x11", {0x4E, 0x4F, 0x4F, 0x4F}},
        {"no hot key", 0, 2, 0xFF, 1, " Ok ", {0x4F, 0x4F, 0x4F, 0x4F}},
        {"flag dot", 0, 1, 1, 1, " Ok\x07", {0x4F, 0x4E, 0x4F, 0x4F}},
        {"asleep and selected", 1, 2, 1, 2, "\x10Ok\x11", {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SetUp();
        DOS_Draw_Button_Shape(" Ok ", 10, 5, 15, 4, c.select, c.flag, c.hotkey_pos, 14, c.activity, 0, 0, 15);
        EXPECT_EQ(Text(10, 5, 4), c.face) << c.what;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Attr(10 + i, 5), c.attrs[i]) << c.what << " cell " << i;
    }
}

TEST_F(Shapes, RedrawingUnselectedBringsTheTextBack) {
    DOS_Draw_Button_Shape("  Path  ", 2, 2, 15, 5, 1, 2, 2, 14, 1, 0, 0, 15);
    EXPECT_EQ(Ch(2, 2), 0x10);
    EXPECT_EQ(Ch(9, 2), 0x11);
    // Drawn over the selected button with no SetUp between, so the blanks at both ends have to
    // overwrite the marks.
    DOS_Draw_Button_Shape("  Path  ", 2, 2, 15, 5, 0, 2, 2, 14, 1, 0, 0, 15);
    EXPECT_EQ(Text(2, 2, 8), "  Path  ");
}

TEST_F(Shapes, ButtonThatIsOffDrawsNothing) {
    // Activity 0 wins over select and flag, which are both set here so that any mark drawn would
    // show.
    DOS_Draw_Button_Shape(" X ", 10, 10, 15, 4, 1, 1, 1, 14, 0, 0, 0, 15);
    EXPECT_EQ(std::memcmp(before_.data(), Cell(0, 0), 4000), 0);
}

}  // namespace
