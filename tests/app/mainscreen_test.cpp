#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "app/globals.h"
#include "app/mainscreen.h"
#include "app/settings.h"
#include "app/app_support.h"
#include "rom/cart_types.h"
#include "console/input.h"
#include "support/fresh.h"

namespace {

using app_test::Attr;
using app_test::Ch;
using app_test::Text;

// The screen as the layout describes it, cell by cell: the expectation is
// built from the layout's rows and fields, not from the drawing code.
struct Model {
    // Each cell takes two bytes, the character first and the attribute second, so 80 * 25 * 2
    // gives 4000. Column 63 of row 17 starts at (17 * 80 + 63) * 2 = 2846. Callers must keep their
    // texts and rectangles on the screen.
    std::array<uint8_t, 4000> cells{};
    // An empty text writes nothing and leaves the background showing, as in the grid's empty 7800
    // slot.
    void Put(int col, int row, const char* text, uint8_t attr) {
        for (int i = 0; text[i]; ++i) {
            cells[(row * 80 + col + i) * 2] = static_cast<uint8_t>(text[i]);
            cells[(row * 80 + col + i) * 2 + 1] = attr;
        }
    }
    // Both corners are included, so a single cell is given with equal corners, as at the side of a
    // button's shadow.
    void Fill(int c1, int r1, int c2, int r2, uint8_t ch, uint8_t attr) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                cells[(r * 80 + c) * 2] = ch;
                cells[(r * 80 + c) * 2 + 1] = attr;
            }
    }
    // Keeps the character and replaces its colours, so it has to come after the Put that wrote the
    // cell.
    void Recolour(int col, int row, uint8_t attr) { cells[(row * 80 + col) * 2 + 1] = attr; }
};

constexpr uint8_t kBlock = 0xDB;

// The default settings' screen, with Dev OS as given: switched on, it greys
// the locked values and the four 7800 types it excludes, and nothing else.
Model Default_Screen(BYTE devos = 0) {
    Model m;
    m.Fill(0, 1, 79, 23, kBlock, 0x77);
    m.Fill(0, 0, 79, 0, kBlock, 0x74);
    m.Fill(0, 24, 79, 24, kBlock, 0x74);
    m.Put(1, 0, "[-]", 0x4E);
    m.Put(6, 0, "Tolvane - Version 1.0", 0x4E);
    m.Put(2, 3, "                 VCS 2600                ", 0x1B);
    m.Put(49, 3, "          ATARI 7800         ", 0x2E);

    // The labels are the table's; where they go and in what colours is the screen's.
    for (const rom::CartType& type : rom::cart_types()) {
        const int col = type.col == 0 ? 4 : 51, row = type.row + 5;
        m.Put(col, row, type.label, devos == 1 && !type.devos ? 0x78 : 0x71);
        // A row whose 7800 label is always drawn alike prints blanks up to it, in the label colours.
        const rom::CartType* vcs = rom::cart_type_at(0, type.row);
        if (type.col == 1 && type.devos) m.Fill(4 + static_cast<int>(std::strlen(vcs->label)), row, 50, row, ' ', 0x71);
    }
    // Both marker columns are cleared with ink 7 over the field paper (a full
    // block shows its ink alone), then the marker of (1, 9) is drawn.
    m.Fill(1, 5, 2, 14, kBlock, 0x37);
    m.Fill(48, 5, 49, 14, kBlock, 0x37);
    m.Put(48, 14, "->", 0xFF);

    m.Put(4, 17, "   Dev OS 0.1           Cart          Read Mode", 0x70);
    m.Put(4, 19, "Fast Transfer           Bank         Write Addr", 0x70);
    m.Put(4, 21, " Double Write        Address           LPT Port", 0x70);
    const uint8_t locked = devos == 1 ? 0x38 : 0x3F;
    m.Put(18, 17, devos == 1 ? " YES " : "  NO ", 0x3F);
    m.Put(33, 17, " TEST ", 0x3F);
    m.Put(52, 17, " Normal ", locked);
    m.Put(18, 19, " YES ", locked);
    m.Put(33, 19, "  00  ", locked);
    m.Put(52, 19, "  Auto  ", locked);
    m.Put(18, 21, "  NO ", locked);
    m.Put(33, 21, " F000 ", locked);
    m.Put(52, 21, "  LPT1  ", 0x3F);

    struct Button { const char* text; int row; int hotkey; };
    for (const Button& b : {Button{"   Send File  ", 17, 3}, Button{" Cart Dumping ", 19, 1},
                            Button{"   Reset LPT  ", 21, 3}}) {
        m.Put(63, b.row, b.text, 0x5F);
        m.Recolour(63 + b.hotkey, b.row, 0x5E);
        m.Fill(77, b.row, 77, b.row, 0xDC, 0x70);
        m.Fill(64, b.row + 1, 77, b.row + 1, 0xDF, 0x70);
    }

    m.Put(30, 24, "  Hide Command  ine ", 0x4F);
    m.Put(45, 24, "L", 0x4E);
    m.Put(73, 24, "Q", 0x4E);
    m.Put(74, 24, "uit", 0x4F);
    return m;
}

// Leaves out 24 cells of row 0, where the notice stands, because its text is tested apart. EXPECT
// instead of ASSERT lets one run report each differing cell with its position.
void Expect_Screen(const Model& want, int first_col_of_notice = 54) {
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            if (r == 0 && c >= first_col_of_notice && c < first_col_of_notice + 24) continue;
            const int i = (r * 80 + c) * 2;
            EXPECT_EQ(Ch(c, r), want.cells[i]) << "character at column " << c << ", row " << r;
            EXPECT_EQ(Attr(c, r), want.cells[i + 1]) << "attribute at column " << c << ", row " << r;
        }
    }
}

TEST(MainScreen, EveryRowAndFieldAsLaidOut) {
    for (BYTE devos : {0, 1}) {
        SCOPED_TRACE("Dev OS " + std::to_string(devos));
        Fresh_Program();
        // Has to be in place before the draw, which uses it for the field's value and for the
        // greyed colours.
        DevOS1 = devos;
        Draw_Main_Screen();
        Expect_Screen(Default_Screen(devos));
        // The notice: 24 characters in the title colours, naming the program and its version.
        const std::string notice = Text(54, 0, 24);
        // The name is searched for within the 24 cells, so the wording around it and its exact
        // place are left free.
        EXPECT_NE(notice.find("Tolvane 1.0"), std::string::npos) << notice;
        for (int c = 54; c < 78; ++c) EXPECT_EQ(Attr(c, 0), 0x4E) << c;
        EXPECT_FALSE(platform::pc().video.cursor_visible());
        EXPECT_EQ(std::string(BankModeName), "TEST");
    }
}

TEST(MainScreen, LeavesThePointerAsItFoundIt) {
    Fresh_Program();
    DOS_Mouse_Off();  // as the loop has it before a full draw
    // Compared with the value just before the draw, not with a fixed number. With the pointer
    // already off, a hide or show that the draw does not balance would shift this counter.
    const int counter = platform::pc().mouse.counter();
    const BYTE ms = MS;
    Draw_Main_Screen();
    EXPECT_EQ(platform::pc().mouse.counter(), counter);
    EXPECT_EQ(MS, ms);
}

// Every field's ink in both Dev OS states: the locked options turn dark grey,
// Dev OS, the type code and the port stay white; the four 7800 types that Dev
// OS excludes turn dark grey too.
TEST(MainScreen, FieldColoursFollowDevOs) {
    struct Field { const char* name; int col, row, width; bool greys; };
    const Field fields[] = {
        {"Dev OS", 18, 17, 5, false},      {"Cart", 33, 17, 6, false},   {"Read Mode", 52, 17, 8, true},
        {"Fast Transfer", 18, 19, 5, true}, {"Bank", 33, 19, 6, true},    {"Write Addr", 52, 19, 8, true},
        {"Double Write", 18, 21, 5, true},  {"Address", 33, 21, 6, true}, {"LPT Port", 52, 21, 8, false},
    };
    for (BYTE devos : {0, 1}) {
        Fresh_Program();
        DevOS1 = devos;
        Draw_Main_Screen();
        for (const Field& f : fields) {
            const uint8_t want = (devos == 1 && f.greys) ? 0x38 : 0x3F;
            for (int c = f.col; c < f.col + f.width; ++c)
                EXPECT_EQ(Attr(c, f.row), want) << f.name << " with Dev OS " << int(devos) << ", column " << c;
        }
        for (const rom::CartType& type : rom::cart_types()) {
            if (type.devos) continue;
            ASSERT_EQ(type.col, 1) << type.code << ": Dev OS locks only 7800 types";
            for (int c = 51; c < 51 + static_cast<int>(std::strlen(type.label)); ++c)
                EXPECT_EQ(Attr(c, type.row + 5), devos == 1 ? 0x78 : 0x71) << type.code << ", column " << c;
        }
        EXPECT_EQ(Text(18, 17, 5), devos == 1 ? " YES " : "  NO ");
        EXPECT_EQ(Attr(51, 11), 0x71) << "Super Game 128K stays available";
    }
}

TEST(MainScreen, RenderersShowEveryValue) {
    // One value and the function that renders it. Both set and render are plain function pointers,
    // to which lambdas without captures convert. The last member tells whether the renderer is
    // expected to leave MBActive at 1.
    struct Case {
        const char* name;
        void (*set)();
        void (*render)();
        int col, row;
        const char* text;
        bool latches;
    };
    const Case cases[] = {
        {"Dev OS on", [] { DevOS1 = 1; }, Display_DevOS, 18, 17, " YES ", true},
        {"Fast off", [] { fast_transfert = 0; }, Display_Fast, 18, 19, "  NO ", true},
        {"Double on", [] { double_bank = 1; }, Display_Double, 18, 21, " YES ", true},
        {"Read Bank", [] { ReadMode = 1; }, Display_ReadMode, 52, 17, "  Bank  ", true},
        {"Write Custom", [] { WriteMode = 1; }, Display_WriteMode, 52, 19, " Custom ", true},
        {"LPT3", [] { LPT = 3; }, Display_LPT, 52, 21, "  LPT3  ", true},
        {"Bank 1F", [] { std::strcpy(Bank, "1F"); }, Display_Bank, 33, 19, "  1F  ", false},
        {"Address 1000", [] { std::strcpy(Address, "1000"); }, Display_Address, 33, 21, " 1000 ", false},
        // A short value from a damaged file still covers its whole field.
        {"Bank empty", [] { Bank[0] = 0; }, Display_Bank, 33, 19, "      ", false},
        {"Address A", [] { std::strcpy(Address, "A"); }, Display_Address, 33, 21, " A    ", false},
        {"the empty slot", [] { BankCol = 1; BankRow = 8; }, Display_Selected, 33, 17, "      ", true},
        {"2600 F8", [] { BankCol = 0; BankRow = 3; }, Display_Selected, 33, 17, " 26F8 ", true},
    };
    for (const Case& c : cases) {
        Fresh_Program();
        Draw_Main_Screen();
        // Cleared after the full draw, so that a 1 found below was set by this one renderer.
        MBActive = 0;
        c.set();
        c.render();
        EXPECT_EQ(Text(c.col, c.row, static_cast<int>(std::strlen(c.text))), c.text) << c.name;
        EXPECT_EQ(MBActive, c.latches ? 1 : 0) << c.name;
        // The cell to the right of the field must still have paper 7. For Bank that is column 33 +
        // 6 = 39; a value drawn too long would bring the field's own paper, 3, into it.
        EXPECT_EQ(Attr(c.col + static_cast<int>(std::strlen(c.text)), c.row) & 0xF0, 0x70) << c.name << " draws past its field";
    }
}

// Each entry's four-character code, which a dump hands to the transfer tool.
TEST(MainScreen, EveryTypeShowsItsCode) {
    // Indexed by row first, then by column. The empty slot (1, 8) has four blanks for its code, so
    // BankModeName keeps its length there too.
    const char* const codes[10][2] = {
        {"262K", "7816"}, {"264K", "7832"}, {"26P2", "7848"}, {"26F8", "78AB"}, {"26E0", "78AC"},
        {"26FA", "78S4"}, {"26F6", "78SG"}, {"26E7", "78S9"}, {"26F4", "    "}, {"26F0", "TEST"},
    };
    Fresh_Program();
    Draw_Main_Screen();
    for (BYTE row = 0; row < 10; ++row) {
        for (BYTE col = 0; col < 2; ++col) {
            // There is no full redraw between the entries: Display_Selected alone has to move the
            // marker and rewrite the code.
            BankCol = col;
            BankRow = row;
            Display_Selected();
            EXPECT_STREQ(BankModeName, codes[row][col]) << "(" << int(col) << ", " << int(row) << ")";
            EXPECT_EQ(Text(33, 17, 6), " " + std::string(codes[row][col]) + " ");
            // Column 0 gives 0 * 47 + 1 = 1 and column 1 gives 1 * 47 + 1 = 48, the two marker
            // columns.
            EXPECT_EQ(Text(col * 47 + 1, row + 5, 2), "->");
        }
    }
}

// Starts from the default selection (1, 9), whose marker stands at column 48, row 14, and crosses
// to the 2600 side, so the old marker has to be erased in a column that the new one does not
// touch.
TEST(MainScreen, MovingTheSelectionLeavesExactlyOneMarker) {
    Fresh_Program();
    Draw_Main_Screen();
    BankCol = 0;
    BankRow = 2;
    Display_Selected();
    EXPECT_EQ(std::string(BankModeName), "26P2");
    int markers = 0;
    // Looks at all twenty marker places instead of the new one alone, so a marker left behind is
    // counted as well.
    for (int r = 5; r <= 14; ++r)
        for (int c : {1, 48})
            if (Text(c, r, 2) == "->") {
                ++markers;
                EXPECT_EQ(c, 1);
                EXPECT_EQ(r, 7);
                EXPECT_EQ(Attr(c, r), 0xFF);
            }
    EXPECT_EQ(markers, 1);
    // The old marker's cells must return to the full block of a cleared marker column, not to a
    // space, which would show the paper colour.
    EXPECT_EQ(Ch(48, 14), 0xDB);
    EXPECT_EQ(Ch(49, 14), 0xDB);
}

TEST(MainScreen, CommandLineLabelNamesTheEchoState) {
    Fresh_Program();
    Draw_Main_Screen();
    // The second 1 follows a 0, so the label is changed in both directions and the highlight of
    // the previous state has to disappear each time.
    for (BYTE state : {1, 0, 1}) {
        CommandLine = state;
        Display_CommandLine();
        EXPECT_EQ(Text(30, 24, 20), state == 1 ? "Display Command Line" : "  Hide Command Line ");
        // The L is at index 16 in "Display Command Line" and at index 15 in the padded "  Hide
        // Command Line ", which gives columns 46 and 45.
        const int l = state == 1 ? 46 : 45;
        for (int c = 30; c < 50; ++c) EXPECT_EQ(Attr(c, 24), c == l ? 0x4E : 0x4F) << "column " << c;
    }
}

}  // namespace
