// The ncurses host's picture: the PC's active page drawn where it changed,
// in the middle of a larger window, or a request for a larger one.
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/curses_host.h"

namespace platform::terminal::detail {

void TerminalHost::set_colour_pairs() {
    if (!has_colors()) return;
    start_color();
    colours16_ = COLORS >= 16 && COLOR_PAIRS >= 256;
    // The PC's own values need all 16 inks and papers: with fewer, a bright
    // ink is its dark colour in bold, which brightens the ANSI colours only.
    palette_ = !colours16_              ? term::Palette::Ansi
               : COLORS >= 0x1000000 ? term::Palette::Direct
               : COLORS >= 256       ? term::Palette::Xterm256
                                     : term::Palette::Ansi;
    pairs_ = term::ColourPairs(colours16_ ? 16 : 8, COLOR_PAIRS);
    define_pairs({});
}

void TerminalHost::define_pairs(const term::ColourPairs::Shown& shown) {
    if (!has_colors()) return;
    for (const term::ColourPairs::Definition& d : pairs_.show(shown | term::ColourPairs::Shown().set(kMarginCombination))) {
        init_extended_pair(d.pair, term::colour_number(d.ink, palette_), term::colour_number(d.paper, palette_));
    }
}

// Without colours every cell is drawn in pair 0, the terminal's own.
short TerminalHost::pair_for(uint8_t ink, uint8_t paper) const { return pairs_.pair(ink, paper); }

void TerminalHost::draw_cell(int col, int row, uint8_t ch, uint8_t attr, bool blink) {
    const term::CellLook l = term::drawn_look(ch, attr, blink, colours16_);
    const term::TerminalColours c = term::terminal_colours(l, colours16_);
    attr_t a = A_NORMAL;
    if (l.blink) a |= A_BLINK;
    if (c.bold) a |= A_BOLD;
    wchar_t text[2] = {static_cast<wchar_t>(l.glyph), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, a, pair_for(c.ink, c.paper), nullptr);
    mvwadd_wch(stdscr, layout_.top + row, layout_.left + col, &cc);
}

void TerminalHost::draw_too_small() {
    bkgdset(COLOR_PAIR(pair_for(7, 0)) | ' ');
    erase();
    char line[128];
    if (cols_ > term::kMaxCols || rows_ > term::kMaxRows) {
        std::snprintf(line, sizeof line, "Please make the terminal at most %d × %d (it is %d × %d).", term::kMaxCols,
                      term::kMaxRows, cols_, rows_);
    } else {
        std::snprintf(line, sizeof line, "Please make the terminal at least 80 × 25 (it is %d × %d).", cols_, rows_);
    }
    int row = 0;
    for (const char* text : {static_cast<const char*>(line), "Keys wait for a larger window: until then they are dropped.",
                             "Ctrl+C quits."}) {
        wchar_t wide[128];
        const size_t n = std::mbstowcs(wide, text, 127);
        if (n != static_cast<size_t>(-1) && row < LINES) {
            wide[std::min<size_t>(n, static_cast<size_t>(COLS))] = L'\0';
            mvaddwstr(row, 0, wide);
        }
        ++row;
    }
    curs_set(0);
    shape_sent_ = term::CursorShape::Hidden;
    refresh();
}

void TerminalHost::present(const Machine& pc) {
    handle_signals();
    if (!layout_.fits) {
        if (full_redraw_) draw_too_small();
        full_redraw_ = false;
        last_ = term::Picture{};
        return;
    }
    const term::Picture p = term::compose(pc, mouse_reported_);
    if (!full_redraw_ && p == last_) return;

    const bool every_cell = full_redraw_ || p.blink != last_.blink;
    // A cell's colours follow from its attribute and its character's class
    // alone: each such look on the screen is worked out once, not once a
    // cell, on the way from a key to its picture.
    std::bitset<256 * term::kLookClasses> looks;
    for (int i = 0; i < kCols * kRows; ++i) {
        looks.set(static_cast<size_t>(p.cells[i * 2 + 1]) * term::kLookClasses +
                  static_cast<size_t>(term::look_class(p.cells[i * 2])));
    }
    term::ColourPairs::Shown shown;
    for (size_t k = 0; k < looks.size(); ++k) {
        if (!looks[k]) continue;
        const uint8_t ch = term::character_of(static_cast<term::LookClass>(k % term::kLookClasses));
        const auto attr = static_cast<uint8_t>(k / term::kLookClasses);
        const term::TerminalColours c = term::terminal_colours(term::drawn_look(ch, attr, p.blink, colours16_), colours16_);
        shown.set(static_cast<size_t>(term::ColourPairs::combination(c.ink, c.paper, pairs_.colours())));
    }
    define_pairs(shown);
    if (full_redraw_) {
        bkgdset(COLOR_PAIR(pair_for(7, 0)) | ' ');  // the margin is black
        erase();
    }
    for (int i = 0; i < kCols * kRows; ++i) {
        const uint8_t ch = p.cells[i * 2];
        const uint8_t attr = p.cells[i * 2 + 1];
        if (every_cell || ch != last_.cells[i * 2] || attr != last_.cells[i * 2 + 1]) {
            draw_cell(i % kCols, i / kCols, ch, attr, p.blink);
        }
    }
    if (p.cursor == term::CursorShape::Hidden) {
        curs_set(0);
    } else {
        move(layout_.top + p.cursor_pos.row, layout_.left + p.cursor_pos.col);
        curs_set(1);
    }
    if (p.cursor != term::CursorShape::Hidden && p.cursor != shape_sent_ && !set_shape_.empty()) {
        // Blinking underline or blinking block, as the PC's cursor blinks; sent
        // before the picture, which shows the cursor.
        write_all(tiparm(set_shape_.c_str(), p.cursor == term::CursorShape::Underline ? 3 : 1));
        shape_sent_ = p.cursor;
    }
    refresh();
    last_ = p;
    full_redraw_ = false;
}

// curses takes its size from LINES and COLUMNS, else from the window, else
// from the terminal type's entry, which may have none (linux, putty). It is
// told the window's size, held to what the host keeps a picture of (a window
// may be far larger), so that it starts at the size it draws in, with its
// scrolling region over the whole window; the variables are put back as they
// were for the programs the user starts.
}  // namespace platform::terminal::detail
