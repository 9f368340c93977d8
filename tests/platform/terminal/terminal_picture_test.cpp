// What the terminal is asked to show: colours, blink, pointer, cursor, centring.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/terminal/picture.h"

namespace {

using namespace platform;
using namespace platform::term;

TEST(TerminalPicture, PcColoursMapOntoTheTerminalsNumbering) {
    const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), want[pc]) << "PC colour " << pc;
}

// Where the terminal can show them, the PC's own colours: with 256 colours
// the nearest entries of xterm's cube and grey ramp (brown #AA5500 is #AF5F00,
// not ANSI yellow), with red, green and blue the values themselves; with 8 or
// 16 colours the ANSI ones stay.
TEST(TerminalPicture, PcColoursKeepThePcsValuesWhereTheTerminalHasThem) {
    struct Case {
        const char* name;
        Rgb pc;
        int xterm256;
        int ansi;
    };
    const Case cases[16] = {
        {"black", {0x00, 0x00, 0x00}, 16, 0},          {"blue", {0x00, 0x00, 0xAA}, 19, 4},
        {"green", {0x00, 0xAA, 0x00}, 34, 2},          {"cyan", {0x00, 0xAA, 0xAA}, 37, 6},
        {"red", {0xAA, 0x00, 0x00}, 124, 1},           {"magenta", {0xAA, 0x00, 0xAA}, 127, 5},
        {"brown", {0xAA, 0x55, 0x00}, 130, 3},         {"light grey", {0xAA, 0xAA, 0xAA}, 248, 7},
        {"dark grey", {0x55, 0x55, 0x55}, 240, 8},     {"light blue", {0x55, 0x55, 0xFF}, 63, 12},
        {"light green", {0x55, 0xFF, 0x55}, 83, 10},   {"light cyan", {0x55, 0xFF, 0xFF}, 87, 14},
        {"light red", {0xFF, 0x55, 0x55}, 203, 9},     {"light magenta", {0xFF, 0x55, 0xFF}, 207, 13},
        {"yellow", {0xFF, 0xFF, 0x55}, 227, 11},       {"white", {0xFF, 0xFF, 0xFF}, 231, 15},
    };
    for (int pc = 0; pc < 16; ++pc) {
        const Case& c = cases[pc];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pc_rgb(pc), c.pc);
        EXPECT_EQ(colour_number(pc, Palette::Xterm256), c.xterm256);
        EXPECT_EQ(colour_number(pc, Palette::Direct), c.pc.r * 65536 + c.pc.g * 256 + c.pc.b);
        EXPECT_EQ(colour_number(pc, Palette::Ansi), c.ansi);
    }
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

// The host works a picture's colours out once a class of character and
// attribute: a character whose colours differ from its class's would be drawn
// in a pair never defined.
TEST(TerminalPicture, EveryCharacterIsDrawnInTheColoursOfItsLookClass) {
    for (const bool blink_mode : {true, false}) {
        for (const bool bright_papers : {true, false}) {
            for (int ch = 0; ch < 256; ++ch) {
                const uint8_t of_class = character_of(look_class(static_cast<uint8_t>(ch)));
                ASSERT_EQ(look_class(of_class), look_class(static_cast<uint8_t>(ch))) << ch;
                for (int attr = 0; attr < 256; ++attr) {
                    const auto a = static_cast<uint8_t>(attr);
                    for (const bool sixteen : {true, false}) {
                        ASSERT_EQ(terminal_colours(drawn_look(static_cast<uint8_t>(ch), a, blink_mode, bright_papers), sixteen),
                                  terminal_colours(drawn_look(of_class, a, blink_mode, bright_papers), sixteen))
                            << "character " << ch << ", attribute " << attr;
                    }
                }
            }
        }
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

namespace {

using platform::term::ColourPairs;
using platform::term::TerminalColours;
using platform::term::terminal_colours;

TEST(TerminalPicture, EightColoursShowBrightInksBoldAndKeepThemReadable) {
    struct Case {
        const char* why;
        CellLook look;
        TerminalColours on8, on16;
    };
    const Case cases[] = {
        {"dark ink", {U'A', 1, 7, false}, {1, 7, false}, {1, 7, false}},
        {"bright ink on another paper", {U'A', 14, 1, false}, {6, 1, true}, {14, 1, false}},
        {"white on grey would vanish", {U'A', 15, 7, true}, {0, 7, true}, {15, 7, false}},
        {"yellow on brown", {U'A', 14, 6, false}, {0, 6, true}, {14, 6, false}},
        {"dark grey on black, the shadow", {U'A', 8, 0, false}, {0, 0, true}, {8, 0, false}},
        {"a bright paper out of blink mode", {U'A', 0, 9, false}, {0, 1, false}, {0, 9, false}},
        {"grey on grey is a blank", {U' ', 7, 7, false}, {7, 7, false}, {7, 7, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal_colours(c.look, false), c.on8) << c.why;
        EXPECT_EQ(terminal_colours(c.look, true), c.on16) << c.why;
    }
}

ColourPairs::Shown Combinations(std::initializer_list<int> list) {
    ColourPairs::Shown shown;
    for (int c : list) shown.set(static_cast<size_t>(c));
    return shown;
}

// Where the terminal has a pair for every combination, each has its own from
// the start and never changes.
TEST(TerminalPicture, EnoughPairsGiveEveryCombinationItsOwn) {
    ColourPairs pairs(16, 65536);
    const auto defined = pairs.show(Combinations({7, 15 + 7 * 16}));
    EXPECT_EQ(defined, (std::vector<ColourPairs::Definition>{{8, 7, 0}, {128, 15, 7}}));
    EXPECT_EQ(pairs.pair(7, 0), 8);
    EXPECT_EQ(pairs.pair(15, 7), 128);
    EXPECT_TRUE(pairs.show(Combinations({7})).empty()) << "a pair no longer shown keeps its colours";
    EXPECT_EQ(pairs.pair(15, 7), 128);
}

// An 8-colour xterm: 64 pairs, pair 0 the terminal's own colours, so 63 for
// the 64 combinations of ink and paper.
TEST(TerminalPicture, FewerPairsGoToTheCombinationsOnTheScreen) {
    ColourPairs pairs(8, 64);
    ColourPairs::Shown all_but_grey_on_grey;
    for (int c = 0; c < 63; ++c) all_but_grey_on_grey.set(static_cast<size_t>(c));
    EXPECT_EQ(pairs.show(all_but_grey_on_grey).size(), 63u);
    EXPECT_EQ(pairs.pair(7, 7), 0) << "not shown, no pair";

    // Grey on grey shows, black on black no longer does: its pair is given again.
    ColourPairs::Shown next = all_but_grey_on_grey;
    next.reset(0).set(63);
    const short black_on_black = pairs.pair(0, 0);
    EXPECT_EQ(pairs.show(next), (std::vector<ColourPairs::Definition>{{black_on_black, 7, 7}}));
    EXPECT_EQ(pairs.pair(7, 7), black_on_black);
    EXPECT_EQ(pairs.pair(0, 0), 0);
    std::set<short> used;
    for (int c = 1; c < 64; ++c) used.insert(pairs.pair(static_cast<uint8_t>(c % 8), static_cast<uint8_t>(c / 8)));
    EXPECT_EQ(used.size(), 63u) << "no two combinations on the screen share a pair";

    // All 64 at once: the one left over shares a pair of its own paper.
    ColourPairs::Shown every;
    every.set();
    EXPECT_TRUE(pairs.show(every).empty());
    const short shared = pairs.pair(0, 0);
    ASSERT_NE(shared, 0);
    bool same_paper = false;
    for (uint8_t ink = 1; ink < 8; ++ink) same_paper |= pairs.pair(ink, 0) == shared;
    EXPECT_TRUE(same_paper);
    // Once a pair is free again, the one that shared gets its own.
    every.reset(1);  // blue on black
    const auto defined = pairs.show(every);
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(defined[0].ink, 0);
    EXPECT_EQ(defined[0].paper, 0);
}

}  // namespace
