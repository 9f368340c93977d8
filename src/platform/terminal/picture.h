// What the terminal is asked to show for the emulated PC's display: the active
// page with the mouse driver's pointer drawn in, the cursor, the colours in the
// terminal's numbering, and where the 80 x 25 screen sits in a terminal window.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace platform::term {

// The terminal's colour number (ANSI order: red before blue) for a PC colour 0-15.
int ansi_colour(int pc_colour);

// How a terminal is told a colour. Where it has 256 colours, or takes red,
// green and blue, the PC's colours are drawn with the PC's own values (brown
// #AA5500, not the terminal's yellow); with 8 or 16 its ANSI colours stand in.
enum class Palette { Ansi, Xterm256, Direct };
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// The PC's own value of a colour 0-15.
Rgb pc_rgb(int pc_colour);
// The entry of the xterm 256-colour palette (its 6 x 6 x 6 cube or its grey
// ramp) nearest a PC colour.
int xterm256_colour(int pc_colour);
// The colour number a terminal of `palette` is given for a PC colour: ANSI,
// a 256-colour entry, or red x 65536 + green x 256 + blue.
int colour_number(int pc_colour, Palette palette);

struct CellLook {
    char32_t glyph = U' ';
    uint8_t ink = 7;    // PC colours
    uint8_t paper = 0;
    bool blink = false;
    bool operator==(const CellLook&) const = default;
};
// A cell as the display shows it: bit 7 blinks in blink mode, else it brightens the paper.
CellLook look(uint8_t ch, uint8_t attr, bool blink_mode);
// The cell as the terminal is asked to draw it. A full block that does not
// blink is a blank with the ink as paper: it looks the same, and a font whose
// block leaves thin seams between cells shows none. Bright ink becomes paper
// only where the terminal has bright papers (16 colours).
CellLook drawn_look(uint8_t ch, uint8_t attr, bool blink_mode, bool bright_papers);
// What of a cell's character its drawn colours depend on: whether it is the
// full block. Characters of one class on one attribute are drawn in the same
// colours, so the colours a picture shows are worked out once a class and
// attribute, not once a cell.
enum class LookClass : uint8_t { other, full_block };
constexpr size_t kLookClasses = 2;
LookClass look_class(uint8_t ch);
// A character of the class, to work its colours out by.
uint8_t character_of(LookClass look_class);

// A cell's colours among the terminal's own: PC colours below 16 on a terminal
// of 16, below 8 on one of 8, where a bright ink is its dark colour in bold.
// There a bright ink on the paper of its own dark colour (white on grey) would
// vanish wherever bold does not brighten: it is drawn in black, bold still,
// but for dark grey on black, which is as dark as its paper anyway.
struct TerminalColours {
    uint8_t ink = 7;
    uint8_t paper = 0;
    bool bold = false;
    bool operator==(const TerminalColours&) const = default;
};
TerminalColours terminal_colours(const CellLook& l, bool sixteen_colours);

// The terminal's colour pairs for the ink and paper combinations a picture
// shows. Where the terminal has a pair for every one of the n x n, each keeps
// its own; where it has fewer (an 8-colour xterm has 64, and pair 0 is the
// terminal's own default colours), pairs go to the combinations on the screen
// and are given again once nothing on it uses theirs.
class ColourPairs {
public:
    static constexpr int kMaxCombinations = 256;
    using Shown = std::bitset<kMaxCombinations>;  // ink + paper * colours

    struct Definition {
        short pair;
        uint8_t ink, paper;  // PC colours
        bool operator==(const Definition&) const = default;
    };

    ColourPairs() = default;
    // `pairs` counts as the terminal does, pair 0 among them.
    ColourPairs(int colours, int pairs);
    int colours() const { return colours_; }
    static int combination(uint8_t ink, uint8_t paper, int colours) { return ink + paper * colours; }

    // Gives every combination in `shown` a pair, and returns the pairs to be
    // defined anew before the picture is drawn. More combinations than pairs:
    // those left over share a pair of the same paper.
    std::vector<Definition> show(const Shown& shown);
    // The pair of a combination; 0 for one that `show` never gave one.
    short pair(uint8_t ink, uint8_t paper) const;

private:
    int colours_ = 8;
    int usable_ = 0;                      // pairs 1 to usable_
    std::vector<int> combination_of_;     // by pair; -1 free
    std::array<short, kMaxCombinations> pair_of_{};
};

enum class CursorShape { Hidden, Underline, Block };

struct Picture {
    std::array<uint8_t, kCellBytes> cells{};  // character, attribute; the pointer drawn in
    bool blink = true;
    CursorShape cursor = CursorShape::Hidden;
    CursorPos cursor_pos;
    bool operator==(const Picture&) const = default;
};
// The active page as the PC would show it now. The pointer is the driver's
// text pointer, the cell's attribute XOR 77h, drawn here and never in video memory.
// `pointer_known` false leaves the pointer out: until the terminal has reported
// the mouse, its place is the driver's guess, not where the mouse is.
Picture compose(const Machine& pc, bool pointer_known = true);

// The largest window the screen is shown in: the host keeps its picture of
// the whole window, which at these bounds is some 35 MB.
constexpr int kMaxCols = 1000;
constexpr int kMaxRows = 400;

struct Layout {
    bool fits = false;  // false: the window is smaller than 80 x 25, or larger than the bounds
    int left = 0;       // the margin, in cells, left of and above the screen
    int top = 0;
};
Layout layout(int cols, int rows);

// The mouse driver's position for a terminal cell (from 0): cell x 8 after
// taking off the margin, held inside the driver's range.
struct DriverPoint {
    int x = 0;
    int y = 0;
};
DriverPoint driver_point(const Layout& l, int col, int row);

}  // namespace platform::term
