#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console_cells.h"
#include "console/screen.h"
#include "platform/keymap.h"
#include "support/fresh.h"

namespace {

class Screen : public ::testing::Test {
protected:
    void SetUp() override { host_ = &Fresh_Program(); }
    platform::scripted::ScriptedHost* host_ = nullptr;
};

TEST_F(Screen, ColoursStartWhiteOnRed) {
    EXPECT_EQ(DOS_Ink, 15);
    EXPECT_EQ(DOS_Paper, 4);
}

TEST_F(Screen, ClsUsesTheInkByteAloneAndKeepsTheCursor) {
    Fill_Pattern();
    DOS_Set_Curs(7, 9);
    DOS_Ink = 15;
    DOS_Paper = 3;
    DOS_Cls();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(Ch(x, y), ' ');
            ASSERT_EQ(Attr(x, y), 0x0F);
        }
    EXPECT_EQ(platform::pc().video.cursor(0).col, 7);
    EXPECT_EQ(platform::pc().video.cursor(0).row, 9);
}

TEST_F(Screen, BarFillsItsRectangleInclusiveAndNothingElse) {
    Fill_Pattern();
    std::vector<uint8_t> before(Cell(0, 0), Cell(0, 0) + 4000);
    DOS_Ink = 4;
    DOS_Paper = 7;
    DOS_Bar(3, 2, 5, 4, 0xDB);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inside = x >= 3 && x <= 5 && y >= 2 && y <= 4;
            if (inside) {
                EXPECT_EQ(Ch(x, y), 0xDB);
                EXPECT_EQ(Attr(x, y), 0x74);
            } else {
                ASSERT_EQ(std::memcmp(Cell(x, y), &before[(y * 80 + x) * 2], 2), 0) << x << "," << y;
            }
        }
    DOS_Paper = 1;
    DOS_Bar(79, 24, 79, 24, 'x');
    EXPECT_EQ(Ch(79, 24), 'x');
    EXPECT_EQ(Attr(79, 24), 0x14);
    EXPECT_EQ(Ch(78, 24), before[(24 * 80 + 78) * 2]);
}

TEST_F(Screen, BarOverTheWholeScreen) {
    DOS_Ink = 1;
    DOS_Paper = 2;
    DOS_Bar(0, 0, 79, 24, '#');
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(Attr(x, y), 0x21);
}

TEST_F(Screen, PrintWrapsAfterColumn79InTheCurrentColours) {
    DOS_Ink = 14;
    DOS_Paper = 1;
    DOS_Set_Curs(78, 3);
    DOS_Print({"A", "B"});
    EXPECT_EQ(Ch(78, 3), 'A');
    EXPECT_EQ(Ch(79, 3), 'B');
    EXPECT_EQ(Attr(78, 3), 0x1E);
    EXPECT_EQ(Attr(79, 3), 0x1E);
    const platform::CursorPos c = platform::pc().video.cursor(0);
    EXPECT_EQ(c.col, 0);
    EXPECT_EQ(c.row, 4);
}

TEST_F(Screen, ControlCodesKeepTheAttributeTheCellHad) {
    Cell(11, 2)[1] = 0x35;
    DOS_Ink = 15;
    DOS_Paper = 0;
    DOS_Set_Curs(10, 2);
    DOS_Print({"a\x15" "b"});
    EXPECT_EQ(Ch(11, 2), 0x15);
    EXPECT_EQ(Attr(11, 2), 0x35);
    EXPECT_EQ(Attr(10, 2), 0x0F);
    EXPECT_EQ(Attr(12, 2), 0x0F);
}

TEST_F(Screen, LineFeedAndCarriageReturnMoveWithoutWriting) {
    Fill_Pattern();
    const uint8_t under = Ch(5, 5);
    DOS_Set_Curs(5, 5);
    DOS_Print({"\n\r"});
    EXPECT_EQ(Ch(5, 5), under);
    EXPECT_EQ(platform::pc().video.cursor(0).col, 0);
    EXPECT_EQ(platform::pc().video.cursor(0).row, 6);
}

TEST_F(Screen, PrintAndBarComposeTheAttributeModulo256) {
    // Paper 8 to 15 sets bit 7 (blinking or bright paper, as the mode says).
    struct Case { BYTE ink, paper, attr; };
    const Case cases[] = {{15, 8, 0x8F}, {15, 15, 0xFF}, {1, 16, 0x01}, {3, 7, 0x73}, {20, 0, 0x14}};
    for (const Case& c : cases) {
        DOS_Ink = c.ink;
        DOS_Paper = c.paper;
        DOS_Set_Curs(0, 0);
        DOS_Print({"P"});
        DOS_Bar(5, 5, 5, 5, 'B');
        EXPECT_EQ(Attr(0, 0), c.attr) << int(c.ink) << "/" << int(c.paper);
        EXPECT_EQ(Attr(5, 5), c.attr) << int(c.ink) << "/" << int(c.paper);
    }
}

TEST_F(Screen, PrintOfAnEmptyStringChangesNothing) {
    Fill_Pattern();
    std::vector<uint8_t> before(Cell(0, 0), Cell(0, 0) + 4000);
    DOS_Set_Curs(40, 12);
    DOS_Print({""});
    EXPECT_EQ(std::memcmp(before.data(), Cell(0, 0), 4000), 0);
    EXPECT_EQ(platform::pc().video.cursor(0).col, 40);
}

TEST_F(Screen, PrintStopsAtANullEntry) {
    DOS_Set_Curs(0, 0);
    DOS_Print({"ab", nullptr, "cd"});
    EXPECT_EQ(Text(0, 0, 4), "ab  ");
}

TEST_F(Screen, BellRingsWithoutMovingTheCursor) {
    DOS_Set_Curs(3, 3);
    DOS_Print({"\x07"});
    EXPECT_EQ(host_->beeps(), 1);
    EXPECT_EQ(platform::pc().video.cursor(0).col, 3);
}

// A name is drawn, never obeyed: each of the teletype's controls takes a
// cell as its glyph in the current colours, the cursor moves one cell per
// character and wraps as printing does, and nothing rings.
TEST_F(Screen, PrintNameDrawsEveryCodeAsItsGlyph) {
    Fill_Pattern();
    DOS_Ink = 14;
    DOS_Paper = 1;
    DOS_Set_Curs(74, 2);
    DOS_Print_Name({"a\a\b", "\n\r\x15z", nullptr});
    const uint8_t codes[] = {'a', 0x07, 0x08, 0x0A, 0x0D, 0x15, 'z'};
    for (int i = 0; i < 7; ++i) {
        const int x = (74 + i) % 80;
        const int y = 2 + (74 + i) / 80;
        EXPECT_EQ(Ch(x, y), codes[i]) << i;
        EXPECT_EQ(Attr(x, y), 0x1E) << i;
    }
    EXPECT_EQ(platform::pc().video.cursor(0).col, 1);
    EXPECT_EQ(platform::pc().video.cursor(0).row, 3);
    EXPECT_EQ(host_->beeps(), 0);
}

// A message is broken at blanks into rows of the screen: never inside a word
// that fits a row, never with a row that starts with a blank, a question
// kept on one row with its (Y/N), each row ended, and from any column.
TEST_F(Screen, PrintWrappedBreaksAMessageAtWordsAndKeepsTheQuestionWhole) {
    const std::string a75(75, 'a'), a80(80, 'a');
    struct Case {
        const char* what;
        BYTE col;  // where the cursor starts, on row 2
        std::string text;
        WORD keep;
        std::vector<std::string> rows;  // from row 2, blanks at the end left out
        BYTE end_col, end_row;
    };
    const Case cases[] = {
        {"a short message, then the next row", 0, "No such file.", 0, {"No such file."}, 0, 3},
        {"a word that would cross the edge starts the next row", 0, a75 + " TOLVANE_TOOL", 0, {a75, "TOLVANE_TOOL"}, 0, 4},
        {"a row filled to its end takes the cursor on by itself", 0, a80, 0, {a80}, 0, 3},
        {"the blank after a full row starts no row", 0, a80 + " b", 0, {a80, "b"}, 0, 4},
        {"nor do blanks at a break", 0, std::string(77, 'a') + "   bb", 0, {std::string(77, 'a'), "bb"}, 0, 4},
        {"a word longer than a row is cut at the edge", 0, std::string(100, 'c'), 0, {std::string(80, 'c'), std::string(20, 'c')}, 0, 4},
        {"the question moves to the next row whole", 0, std::string(66, 'x') + " Replace it? (Y/N)", 17,
         {std::string(66, 'x'), "Replace it? (Y/N)"}, 0, 4},
        {"without keeping it, (Y/N) would go alone", 0, std::string(66, 'x') + " Replace it? (Y/N)", 0,
         {std::string(66, 'x') + " Replace it?", "(Y/N)"}, 0, 4},
        {"a question that fits stays after the text", 0, "A.BIN exists. Replace it? (Y/N)", 17,
         {"A.BIN exists. Replace it? (Y/N)"}, 0, 3},
        {"a question longer than a row is broken as text is", 0, std::string(5, 'x') + " " + std::string(60, 'q') + " " + std::string(30, 'r'),
         92, {std::string(5, 'x') + " " + std::string(60, 'q'), std::string(30, 'r')}, 0, 4},
        {"from a column: the first row has the room that is left", 10, std::string(65, 'a') + " bbbbbbbbbb", 0,
         {std::string(10, '.') + std::string(65, 'a'), "bbbbbbbbbb"}, 0, 4},
        {"a first word that does not fit after the cursor starts the next row", 78, "hello", 0,
         {std::string(78, '.'), "hello"}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DOS_Ink = 15;
        DOS_Paper = 0;
        DOS_Cls();
        DOS_Set_Curs(0, 2);
        DOS_Print({std::string(c.col, '.').c_str(), nullptr});
        DOS_Ink = 12;
        DOS_Print_Wrapped(c.text.c_str(), c.keep);
        for (size_t i = 0; i < c.rows.size() + 1; ++i) {
            std::string row = Text(0, static_cast<int>(2 + i), 80);
            row.erase(row.find_last_not_of(' ') + 1);
            EXPECT_EQ(row, i < c.rows.size() ? c.rows[i] : "") << "row " << i;
        }
        EXPECT_EQ(Attr(c.col == 78 ? 0 : c.col, c.col == 78 ? 3 : 2), 0x0C);
        EXPECT_EQ(platform::pc().video.cursor(0).col, c.end_col);
        EXPECT_EQ(platform::pc().video.cursor(0).row, c.end_row);
    }
    EXPECT_EQ(host_->beeps(), 0);
}

TEST_F(Screen, SetCharKeepsTheColours) {
    Cell(4, 4)[1] = 0x5A;
    DOS_Set_Char(4, 4, 0x10);
    EXPECT_EQ(Ch(4, 4), 0x10);
    EXPECT_EQ(Attr(4, 4), 0x5A);
}

TEST_F(Screen, PageCopySavesAndRestoresExactly) {
    Fill_Pattern();
    std::vector<uint8_t> before(Cell(0, 0), Cell(0, 0) + 4000);
    DOS_Copy_Page(7, DOS_Get_Page());
    DOS_Ink = 0;
    DOS_Paper = 0;
    DOS_Bar(0, 0, 79, 24, ' ');
    DOS_Copy_Page(DOS_Get_Page(), 7);
    EXPECT_EQ(std::memcmp(before.data(), Cell(0, 0), 4000), 0);
    // Only the 4000 cell bytes move; the last 96 bytes of a page are no cells.
    EXPECT_EQ(platform::pc().video.page(7)[4000], 0);
}

TEST_F(Screen, DrawingGoesToWhateverPageIsShown) {
    platform::pc().video.set_active_page(2);
    EXPECT_EQ(DOS_Get_Page(), 2);
    DOS_Ink = 1;
    DOS_Paper = 1;
    DOS_Bar(0, 0, 0, 0, 'Q');
    EXPECT_EQ(platform::pc().video.page(2)[0], 'Q');
    EXPECT_EQ(platform::pc().video.page(0)[0], ' ');
}

TEST_F(Screen, CursorShapeAndBlinkMode) {
    DOS_Curs_Off();
    EXPECT_FALSE(platform::pc().video.cursor_visible());
    EXPECT_EQ(platform::pc().video.cursor_start(), 0x20);
    DOS_Curs_On();
    EXPECT_TRUE(platform::pc().video.cursor_visible());
    EXPECT_EQ(platform::pc().video.cursor_start(), 6);
    EXPECT_EQ(platform::pc().video.cursor_end(), 7);
    DOS_Blink_Off();
    EXPECT_FALSE(platform::pc().video.blink());
    DOS_Blink_On();
    EXPECT_TRUE(platform::pc().video.blink());
}

TEST_F(Screen, WaitRetracePresentsTheChangedPicture) {
    DOS_Ink = 2;
    DOS_Paper = 0;
    DOS_Bar(0, 0, 0, 0, 'W');
    Wait_Retrace();
    ASSERT_FALSE(host_->frames().empty());
    EXPECT_EQ(host_->frames().back().ch(0, 0), 'W');
    const size_t n = host_->frames().size();
    host_->key(platform::keys::Esc);  // the unchanged screen sleeps until this key comes
    Wait_Retrace();
    EXPECT_EQ(host_->frames().size(), n);  // nothing changed, no new picture
}

}  // namespace
