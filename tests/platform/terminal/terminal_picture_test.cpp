// What the terminal is asked to show: colours, blink, pointer, cursor, centring.
#include <gtest/gtest.h>

#include "platform/terminal/picture.h"

namespace {

using namespace platform;
using namespace platform::term;

TEST(TerminalPicture, PcColoursMapOntoTheTerminalsNumbering) {
    const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), want[pc]) << "PC colour " << pc;
}

TEST(TerminalPicture, BitSevenBlinksOrBrightensThePaper) {
    struct Case {
        uint8_t attr;
        bool blink_mode;
        CellLook look;
    };
    const Case cases[] = {
        {0x1F, true, {U'A', 15, 1, false}},
        {0x8F, true, {U'A', 15, 0, true}},
        {0x8F, false, {U'A', 15, 8, false}},
        {0xF4, false, {U'A', 4, 15, false}},
        {0xF4, true, {U'A', 4, 7, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(look('A', c.attr, c.blink_mode), c.look) << std::hex << int(c.attr) << " blink " << c.blink_mode;
    }
    EXPECT_EQ(look(0xCD, 0x07, true).glyph, U'═');
    EXPECT_EQ(look(0x00, 0x07, true).glyph, U' ');
}

TEST(TerminalPicture, ThePointerIsDrawnInThePictureOnly) {
    Machine pc;
    uint8_t* page = pc.video.page(0);
    page[(12 * kCols + 45) * 2 + 1] = 0x1F;
    pc.mouse.set_position(45 * 8 + 7, 12 * 8 + 3);  // anywhere inside the cell
    EXPECT_EQ(compose(pc).cells[(12 * kCols + 45) * 2 + 1], 0x1F) << "drawn while hidden";
    pc.mouse.show();
    const Picture p = compose(pc);
    EXPECT_EQ(p.cells[(12 * kCols + 45) * 2 + 1], 0x1F ^ 0x77);
    EXPECT_EQ(page[(12 * kCols + 45) * 2 + 1], 0x1F) << "video memory must not hold the pointer";
    pc.mouse.set_position(Mouse::kMaxX, Mouse::kMaxY);
    EXPECT_EQ(compose(pc).cells[(24 * kCols + 79) * 2 + 1], 0x07 ^ 0x77);
}

// Some fonts leave thin dark seams between full blocks; a blank on the ink's
// colour looks the same without them. A blinking block must stay a block.
TEST(TerminalPicture, AFullBlockThatDoesNotBlinkIsDrawnAsABlankOnItsInk) {
    struct Case {
        const char* why;
        uint8_t ch, attr;
        bool blink_mode, bright_papers;
        CellLook drawn;
    };
    const Case cases[] = {
        {"grey panel", 0xDB, 0x07, true, true, {U' ', 7, 7, false}},
        {"grey panel on an 8-colour terminal", 0xDB, 0x07, true, false, {U' ', 7, 7, false}},
        {"bright ink, 16 colours", 0xDB, 0x1E, true, true, {U' ', 14, 14, false}},
        {"bright ink, no bright paper: the block stays", 0xDB, 0x1E, true, false, {U'█', 14, 1, false}},
        {"blinking: the block stays", 0xDB, 0x87, true, true, {U'█', 7, 0, true}},
        {"bit 7 as bright paper does not blink", 0xDB, 0x87, false, true, {U' ', 7, 7, false}},
        {"the pointer over a block", 0xDB, 0x07 ^ 0x77, true, true, {U' ', 0, 0, false}},
        {"a dark shade is no block", 0xB2, 0x07, true, true, {U'▓', 7, 0, false}},
        {"a half block is no block", 0xDC, 0x07, true, true, {U'▄', 7, 0, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawn_look(c.ch, c.attr, c.blink_mode, c.bright_papers), c.drawn) << c.why;
    }
}

TEST(TerminalPicture, ThePointerWaitsForTheTerminalToReportTheMouse) {
    Machine pc;
    pc.video.page(0)[(12 * kCols + 45) * 2 + 1] = 0x1F;
    pc.mouse.set_position(45 * 8, 12 * 8);
    pc.mouse.show();
    EXPECT_EQ(compose(pc, false).cells[(12 * kCols + 45) * 2 + 1], 0x1F) << "not known yet: not drawn";
    EXPECT_EQ(compose(pc, true).cells[(12 * kCols + 45) * 2 + 1], 0x1F ^ 0x77);
}

TEST(TerminalPicture, TheActivePageIsShown) {
    Machine pc;
    pc.video.page(3)[0] = 'Z';
    pc.video.set_active_page(3);
    EXPECT_EQ(compose(pc).cells[0], 'Z');
}

TEST(TerminalPicture, CursorFollowsTheShapeAndTheActivePage) {
    struct Case {
        uint8_t start, end;
        CursorShape shape;
    };
    const Case cases[] = {
        {6, 7, CursorShape::Underline},
        {0, 7, CursorShape::Block},
        {0x20, 0, CursorShape::Hidden},
        {0x26, 7, CursorShape::Hidden},
    };
    for (const Case& c : cases) {
        Machine pc;
        pc.video.set_cursor(1, 10, 4);
        pc.video.set_active_page(1);
        pc.video.set_cursor_shape(c.start, c.end);
        const Picture p = compose(pc);
        EXPECT_EQ(p.cursor, c.shape) << int(c.start) << "-" << int(c.end);
        if (c.shape != CursorShape::Hidden) {
            EXPECT_EQ(p.cursor_pos.col, 10);
            EXPECT_EQ(p.cursor_pos.row, 4);
        }
    }
}

TEST(TerminalPicture, TheScreenIsCentredAndTheMouseMeasuredFromIt) {
    struct Case {
        int cols, rows;
        bool fits;
        int left, top;
    };
    const Case cases[] = {
        {80, 25, true, 0, 0}, {100, 30, true, 10, 2}, {81, 26, true, 0, 0},
        {79, 25, false, 0, 0}, {80, 24, false, 0, 0}, {200, 60, true, 60, 17},
        {0, 0, false, 0, 0}, {1, 1, false, 0, 0},
        {platform::term::kMaxCols, platform::term::kMaxRows, true, (platform::term::kMaxCols - 80) / 2,
         (platform::term::kMaxRows - 25) / 2},
        // Beyond what the host keeps a picture of: the one-line request instead.
        {platform::term::kMaxCols + 1, 30, false, 0, 0}, {100, platform::term::kMaxRows + 1, false, 0, 0},
        {65535, 65535, false, 0, 0},
    };
    for (const Case& c : cases) {
        const Layout l = layout(c.cols, c.rows);
        EXPECT_EQ(l.fits, c.fits) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.left, c.left) << c.cols << "x" << c.rows;
        EXPECT_EQ(l.top, c.top) << c.cols << "x" << c.rows;
    }
    const Layout l = layout(100, 30);
    struct Point {
        int col, row, x, y;
    };
    const Point points[] = {
        {10, 2, 0, 0}, {11, 3, 8, 8}, {89, 26, 632, 192}, {0, 0, 0, 0}, {99, 29, 639, 199},
    };
    for (const Point& p : points) {
        const DriverPoint d = driver_point(l, p.col, p.row);
        EXPECT_EQ(d.x, p.x) << p.col << "," << p.row;
        EXPECT_EQ(d.y, p.y) << p.col << "," << p.row;
    }
}

}  // namespace
