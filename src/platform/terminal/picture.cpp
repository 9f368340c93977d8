#include "platform/terminal/picture.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform::term {

int ansi_colour(int pc_colour) {
    static const uint8_t kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return kAnsi[pc_colour & 15];
}

Rgb pc_rgb(int pc_colour) {
    static const Rgb kPc[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    return kPc[pc_colour & 15];
}

namespace {

// The 240 entries after the 16 ANSI ones: a cube of six levels a channel, then 24 greys.
Rgb xterm256_rgb(int index) {
    static const uint8_t kLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    if (index >= 232) {
        const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const int cube = index - 16;
    return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
}

int distance(const Rgb& a, const Rgb& b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

}  // namespace

int xterm256_colour(int pc_colour) {
    const Rgb want = pc_rgb(pc_colour);
    int best = 16;
    for (int index = 16; index < 256; ++index) {
        if (distance(xterm256_rgb(index), want) < distance(xterm256_rgb(best), want)) best = index;
    }
    return best;
}

int colour_number(int pc_colour, Palette palette) {
    switch (palette) {
    case Palette::Xterm256: return xterm256_colour(pc_colour);
    case Palette::Direct: {
        const Rgb c = pc_rgb(pc_colour);
        return c.r * 65536 + c.g * 256 + c.b;
    }
    case Palette::Ansi: break;
    }
    return ansi_colour(pc_colour);
}

CellLook look(uint8_t ch, uint8_t attr, bool blink_mode) {
    CellLook l;
    l.glyph = cp437::to_unicode(ch);
    l.ink = attr & 0x0F;
    if (blink_mode) {
        l.paper = (attr >> 4) & 0x07;
        l.blink = (attr & 0x80) != 0;
    } else {
        l.paper = attr >> 4;
    }
    return l;
}

namespace {

constexpr uint8_t kFullBlock = 0xDB;

}  // namespace

LookClass look_class(uint8_t ch) { return ch == kFullBlock ? LookClass::full_block : LookClass::other; }

uint8_t character_of(LookClass look_class) { return look_class == LookClass::full_block ? kFullBlock : ' '; }

CellLook drawn_look(uint8_t ch, uint8_t attr, bool blink_mode, bool bright_papers) {
    CellLook l = look(ch, attr, blink_mode);
    if (look_class(ch) == LookClass::full_block && !l.blink && (l.ink < 8 || bright_papers)) {
        l.glyph = U' ';
        l.paper = l.ink;
    }
    return l;
}

TerminalColours terminal_colours(const CellLook& l, bool sixteen_colours) {
    if (sixteen_colours) return {l.ink, l.paper, false};
    TerminalColours c{static_cast<uint8_t>(l.ink & 7), static_cast<uint8_t>(l.paper & 7), l.ink >= 8};
    if (c.bold && c.ink == c.paper && c.paper != 0) c.ink = 0;
    return c;
}

ColourPairs::ColourPairs(int colours, int pairs)
    : colours_(std::clamp(colours, 1, 16)), usable_(std::max(0, pairs - 1)) {
    combination_of_.assign(static_cast<size_t>(std::min(usable_, kMaxCombinations)) + 1, -1);
}

std::vector<ColourPairs::Definition> ColourPairs::show(const Shown& shown) {
    std::vector<Definition> defined;
    const int n = colours_ * colours_;
    const bool one_each = usable_ >= n;
    size_t next_free = 1;
    auto define = [&](int combination, short pair) {
        if (combination_of_[pair] >= 0) pair_of_[combination_of_[pair]] = 0;
        combination_of_[pair] = combination;
        pair_of_[combination] = pair;
        defined.push_back({pair, static_cast<uint8_t>(combination % colours_), static_cast<uint8_t>(combination / colours_)});
    };
    // A combination that shared another's pair looks for its own again.
    for (int c = 0; c < n; ++c) {
        if (pair_of_[c] != 0 && combination_of_[pair_of_[c]] != c) pair_of_[c] = 0;
    }
    std::vector<int> left_over;
    for (int c = 0; c < n; ++c) {
        if (!shown[c] || pair_of_[c] != 0) continue;
        if (one_each) {
            define(c, static_cast<short>(c + 1));
            continue;
        }
        // A pair that nothing shown uses.
        while (next_free < combination_of_.size() && combination_of_[next_free] >= 0 &&
               shown[combination_of_[next_free]]) {
            ++next_free;
        }
        if (next_free < combination_of_.size()) define(c, static_cast<short>(next_free++));
        else left_over.push_back(c);
    }
    for (int c : left_over) {
        const int paper = c / colours_;
        for (int ink = 0; ink < colours_; ++ink) {
            if (const short p = pair_of_[ink + paper * colours_]; p != 0) {
                pair_of_[c] = p;
                break;
            }
        }
    }
    return defined;
}

short ColourPairs::pair(uint8_t ink, uint8_t paper) const {
    if (ink >= colours_ || paper >= colours_) return 0;
    return pair_of_[combination(ink, paper, colours_)];
}

Picture compose(const Machine& pc, bool pointer_known) {
    Picture p;
    const Video& v = pc.video;
    const uint8_t page = v.active_page();
    std::copy_n(v.page(page), kCellBytes, p.cells.begin());
    if (pc.mouse.visible() && pointer_known) {
        const int col = pc.mouse.x() / 8;
        const int row = pc.mouse.y() / 8;
        p.cells[(row * kCols + col) * 2 + 1] ^= 0x77;
    }
    p.blink = v.blink();
    const CursorPos c = v.cursor(page);
    if (v.cursor_visible() && c.col < kCols && c.row < kRows) {
        // Scan lines start at 0 at the top of the 8-line cell: a shape that
        // starts in the upper half reads as a block, the rest as an underline.
        p.cursor = (v.cursor_start() & 0x1F) <= 3 ? CursorShape::Block : CursorShape::Underline;
        p.cursor_pos = c;
    }
    return p;
}

Layout layout(int cols, int rows) {
    Layout l;
    l.fits = cols >= kCols && rows >= kRows && cols <= kMaxCols && rows <= kMaxRows;
    if (l.fits) {
        l.left = (cols - kCols) / 2;
        l.top = (rows - kRows) / 2;
    }
    return l;
}

DriverPoint driver_point(const Layout& l, int col, int row) {
    return {std::clamp((col - l.left) * 8, 0, Mouse::kMaxX), std::clamp((row - l.top) * 8, 0, Mouse::kMaxY)};
}

}  // namespace platform::term
