// The ncurses host's class, private to the terminal host: its lifecycle
// and input (terminal_host.cpp) and its picture (terminal_draw.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Before curses, whose terminfo names (cursor_visible, buttons) are macros.
#include "platform/host.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/key_gate.h"
#include "platform/terminal/mouse_feed.h"
#include "platform/terminal/picture.h"

#include <curses.h>
#include <term.h>
#undef buttons  // a terminfo capability's name, and a member's here
#include <termios.h>
#include <unistd.h>

namespace platform::terminal::detail {

// Grey on black: the margin around the screen and the request for another size.
constexpr int kMarginCombination = 7;  // ink 7 + paper 0 x colours

// A terminfo string capability; empty where the terminal has none.
std::string cap(const char* name);
// Writes to the terminal past the curses buffer (modes, the bell, the cursor's shape).
void write_all(std::string_view bytes);

class TerminalHost : public Host {
public:
    TerminalHost(SCREEN* screen, const termios& saved, bool backspace_sends_del, int escape_delay_ms);
    ~TerminalHost() override;

    void pump(Machine& pc, Poll what) override;
    void present(const Machine& pc) override;
    bool sleep_until(Machine& pc, Clock::time_point deadline) override;
    void sleep_until_input(Machine& pc) override;
    bool holds_input() const override;
    Clock::time_point now() const override { return Clock::now(); }
    void beep() override { write_all("\a"); }
    int input_fd() const override { return STDIN_FILENO; }
    bool live_input() const override { return true; }

private:
    // The settings the program runs with: no echo, no line editing, no flow
    // control, Ctrl+C and Ctrl+Z as signals, Ctrl+\ as a key.
    void take_terminal();
    void give_back();
    void read_input(Machine& pc, bool readable);
    // Sleeps until input, a signal, the escape timer or the deadline; true unless the deadline came.
    bool wait_for_input(Machine& pc, std::optional<Clock::time_point> deadline);
    void deliver(Machine& pc);
    void handle_signals();
    void query_size();
    void set_colour_pairs();
    // Gives the combinations of ink and paper a picture shows their pairs.
    void define_pairs(const term::ColourPairs::Shown& shown);
    short pair_for(uint8_t ink, uint8_t paper) const;
    void draw_cell(int col, int row, uint8_t ch, uint8_t attr, bool blink);
    void draw_too_small();

    SCREEN* screen_;
    termios saved_;
    termios program_{};
    term::InputDecoder decoder_;
    term::MouseFeed mouse_;
    term::KeyGate keys_;
    bool mouse_reported_ = false;  // the pointer is drawn once the terminal has said where the mouse is
    bool input_closed_ = false;
    // When the terminal was last found with nothing to read.
    Clock::time_point drained_at_{};

    term::Layout layout_;
    int cols_ = 0;
    int rows_ = 0;
    bool colours16_ = false;
    term::Palette palette_ = term::Palette::Ansi;
    term::ColourPairs pairs_;
    bool full_redraw_ = true;
    term::Picture last_;
    term::CursorShape shape_sent_ = term::CursorShape::Hidden;
    std::string set_shape_;   // terminfo Ss, empty where the shape cannot be chosen
    std::string reset_shape_;  // terminfo Se
};

}  // namespace platform::terminal::detail
