// The user's terminal as the PC's display, keyboard and mouse, through ncursesw.
// ncurses draws and keeps the terminal's picture, so that only changed cells
// are sent; the input bytes are read here and decoded by term::InputDecoder,
// which knows nothing of curses.
#include "platform/terminal/terminal_host.h"

#include "platform/fd.h"
#include "platform/runtime.h"
#include "platform/terminal/curses_host.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/terminal/terminal_signals.h"

namespace platform::terminal {

namespace {

// Any-motion tracking where the terminal has it, else button-event or click
// tracking (the last mode a terminal knows wins); SGR reports; bracketed paste.
constexpr std::string_view kModesOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?2004h";
constexpr std::string_view kModesOff = "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

bool utf8_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

namespace detail {

std::string cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = retry_on_signal([&] { return ::write(STDOUT_FILENO, bytes.data(), bytes.size()); });
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

TerminalHost::TerminalHost(SCREEN* screen, const termios& saved, bool backspace_sends_del, int escape_delay_ms)
    : screen_(screen),
      saved_(saved),
      decoder_(backspace_sends_del, std::chrono::milliseconds(escape_delay_ms)) {
    set_shape_ = cap("Ss");
    reset_shape_ = cap("Se");
    set_colour_pairs();
    // Until its screen has once been left and taken up again, curses sends
    // each cursor move as it comes, a write each; left here before anything
    // is drawn, every frame reaches the terminal in one write.
    endwin();
    take_terminal();
    query_size();
}

TerminalHost::~TerminalHost() {
    give_back();
    delscreen(screen_);
    signals::uninstall();
}

void TerminalHost::take_terminal() {
    nonl();
    cbreak();
    noecho();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // sends the keypad-transmit string: cursor and keypad keys in application form
    leaveok(stdscr, FALSE);
    termios t{};
    if (::tcgetattr(STDIN_FILENO, &t) == 0) {
        t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        t.c_lflag |= ISIG;
        t.c_cc[VQUIT] = _POSIX_VDISABLE;
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
        program_ = t;
        def_prog_mode();
    }
    refresh();
    write_all(kModesOn);
    shape_sent_ = term::CursorShape::Hidden;
    full_redraw_ = true;
}

void TerminalHost::give_back() {
    std::string out(kModesOff);
    out += reset_shape_;
    write_all(out);
    curs_set(1);
    keypad(stdscr, FALSE);
    endwin();
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
}

void TerminalHost::query_size() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
        cols_ = ws.ws_col;
        rows_ = ws.ws_row;
    } else {
        cols_ = COLS;
        rows_ = LINES;
    }
    layout_ = term::layout(cols_, rows_);
    // curses keeps a picture of every cell it knows of: it is told the window
    // only as far as the bounds, beyond which only the request line is shown.
    const int curses_cols = std::clamp(cols_, 1, term::kMaxCols);
    const int curses_rows = std::clamp(rows_, 1, term::kMaxRows);
    if ((curses_cols != COLS || curses_rows != LINES) && resizeterm(curses_rows, curses_cols) == ERR) {
        // Out of memory for the new size: the request line on a single row.
        layout_ = term::Layout{};
        resizeterm(1, std::min(curses_cols, 80));
    }
    full_redraw_ = true;
}

void TerminalHost::handle_signals() {
    const unsigned pending = signals::take_pending();
    if (pending & signals::kSuspend) {
        give_back();
        signals::stop_self();
        take_terminal();
        query_size();
        clearok(curscr, TRUE);
        return;
    }
    if (pending & signals::kResumed) {
        // Continued after a stop we did not see coming: the shell has had the
        // terminal, so take it again and paint everything.
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &program_);
        write_all(kModesOn);
        keypad(stdscr, TRUE);
        clearok(curscr, TRUE);
        shape_sent_ = term::CursorShape::Hidden;
        full_redraw_ = true;
    }
    if (pending & signals::kResized) {
        query_size();
        clearok(curscr, TRUE);
    }
}

// What the terminal has typed, without waiting. A read shorter than the
// buffer took all there was, and `readable` tells that the sleep just before
// found input: neither needs a poll of its own. A pass looks at the keys and
// then the mouse within microseconds: the second look finds what the first
// found. A key costs the fewer system calls on its way to the picture; what
// comes meanwhile wakes the next wait at once.
void TerminalHost::read_input(Machine& pc, bool readable) {
    constexpr auto kLookedJustNow = std::chrono::microseconds(50);
    char buf[4096];
    const bool looked_just_now = !readable && Clock::now() - drained_at_ < kLookedJustNow;
    while (!input_closed_ && !looked_just_now) {
        if (!readable) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            const int r = ::poll(&p, 1, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                drained_at_ = Clock::now();
                break;
            }
        }
        readable = false;
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), Clock::now());
            if (static_cast<size_t>(n) < sizeof buf) {
                drained_at_ = Clock::now();
                break;
            }
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of input or a dead terminal: nobody is left to type, so the
        // program is asked to end, and the descriptor is no longer watched.
        input_closed_ = true;
        request_termination();
    }
    decoder_.expire(Clock::now());
    deliver(pc);
}

void TerminalHost::deliver(Machine& pc) {
    // Typed and pasted keys alike pass the gate of a window that shows no screen.
    auto admitted = [this](const KeyStroke& key) {
        bool ring = false;
        const bool passes = keys_.pass(key, layout_.fits, Clock::now(), ring);
        if (ring) beep();
        return passes;
    };
    bool burst = false;
    bool refused = false;  // a burst beyond what waits rings once
    for (const term::InputEvent& e : decoder_.take()) {
        switch (e.kind) {
        case term::InputEvent::Kind::Key:
            if (!admitted(e.key)) break;
            if (!pc.keyboard.typed(e.key, burst) && !refused) {
                beep();
                refused = true;
            }
            burst = true;
            break;
        case term::InputEvent::Kind::Paste:
            if (admitted(e.key)) pc.keyboard.pasted(e.key);
            break;
        case term::InputEvent::Kind::PasteCut:
            beep();
            break;
        case term::InputEvent::Kind::Mouse: {
            mouse_reported_ = true;
            // A window too small shows no screen: a press there would work a
            // control nobody sees, so the buttons count as up.
            term::InputEvent report = e;
            if (!layout_.fits) {
                report.buttons = 0;
                report.wheel = 0;
            }
            mouse_.add(report, pc.mouse, Clock::now());
            break;
        }
        }
    }
    mouse_.apply(pc.mouse, layout_, Clock::now());
}

void TerminalHost::pump(Machine& pc, Poll what) {
    handle_signals();
    read_input(pc, false);
    if (what == Poll::Mouse) mouse_.looked();  // the program reads the driver's state now
}

bool TerminalHost::sleep_until(Machine& pc, Clock::time_point deadline) { return wait_for_input(pc, deadline); }

void TerminalHost::sleep_until_input(Machine& pc) { wait_for_input(pc, std::nullopt); }

bool TerminalHost::holds_input() const { return decoder_.deadline().has_value() || mouse_.queued() > 0; }

bool TerminalHost::wait_for_input(Machine& pc, std::optional<Clock::time_point> deadline) {
    for (;;) {
        handle_signals();
        // A request to end may have come before this wait, its wake-up byte
        // already read away: it is not waited out.
        if (termination_requested()) return true;
        // A resize or a resume owes the terminal a whole picture: the program
        // is to present it before sleeping on.
        if (full_redraw_) return true;
        const Clock::time_point now = Clock::now();
        if (deadline && now >= *deadline) return false;
        std::optional<Clock::time_point> wake = deadline;
        if (auto escape = decoder_.deadline()) wake = wake ? std::min(*wake, *escape) : *escape;
        timespec ts{};
        if (wake) {
            const auto wait = std::max(Clock::duration::zero(), *wake - now);
            const auto secs = std::chrono::duration_cast<std::chrono::seconds>(wait);
            ts = {static_cast<time_t>(secs.count()),
                  static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait - secs).count())};
        }
        pollfd fds[2] = {{input_closed_ ? -1 : STDIN_FILENO, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}};
        const int r = ::ppoll(fds, 2, wake ? &ts : nullptr, nullptr);
        if (r < 0) {
            if (errno == EINTR) continue;
            return true;
        }
        if (r > 0) {
            if (fds[0].revents) read_input(pc, (fds[0].revents & POLLIN) != 0);
            return true;  // input or a signal: the caller has something to look at
        }
        if (decoder_.deadline() && Clock::now() >= *decoder_.deadline()) {
            decoder_.expire(Clock::now());
            deliver(pc);
            if (pc.keyboard.available()) return true;
        }
    }
}

}  // namespace detail

namespace {

using detail::cap;
using detail::TerminalHost;

SCREEN* start_curses(const char* term_name) {
    int cols = 80;
    int rows = 25;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = std::min<int>(ws.ws_col, term::kMaxCols);
        rows = std::min<int>(ws.ws_row, term::kMaxRows);
    }
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved saved[] = {{"COLUMNS", std::nullopt}, {"LINES", std::nullopt}};
    for (Saved& s : saved) {
        if (const char* v = std::getenv(s.name)) s.value = v;
    }
    ::setenv("COLUMNS", std::to_string(cols).c_str(), 1);
    ::setenv("LINES", std::to_string(rows).c_str(), 1);
    use_env(TRUE);
    SCREEN* screen = newterm(term_name, stdout, stdin);
    for (const Saved& s : saved) {
        if (s.value) ::setenv(s.name, s.value->c_str(), 1);
        else ::unsetenv(s.name);
    }
    return screen;
}

// A terminal that says it takes red, green and blue (COLORTERM truecolor or
// 24bit) under a type whose entry does not (xterm-256color) is started as the
// entry of its family that does (xterm-direct), where the host has one.
std::string colour_terminal(const char* term_name) {
    const char* colorterm = std::getenv("COLORTERM");
    const std::string said = colorterm ? colorterm : "";
    if ((said != "truecolor" && said != "24bit") || tigetnum(const_cast<char*>("colors")) >= 0x1000000) return term_name;
    const std::string name = term_name;
    const std::string direct = name.substr(0, name.find('-')) + "-direct";
    TERMINAL* known = cur_term;
    int status = 0;
    const bool found = setupterm(direct.c_str(), STDOUT_FILENO, &status) == OK;
    if (found) del_curterm(cur_term);
    cur_term = known;
    return found ? direct : name;
}

// Loads the terminal's description, for its capabilities; false with the
// reason when the type is unknown or cannot place the cursor.
bool load_terminal_type(const char* term_name, std::string& error) {
    int status = 0;
    if (setupterm(term_name, STDOUT_FILENO, &status) != OK) {
        error = std::string("the terminal type \"") + term_name + "\" is not known here";
        return false;
    }
    // A full screen is drawn by placing the cursor: a terminal that cannot
    // (dumb, a printing terminal) would show a stream of blanks.
    if (cap("cup").empty()) {
        del_curterm(cur_term);
        cur_term = nullptr;
        error = std::string("the terminal type \"") + term_name + "\" cannot place the cursor";
        return false;
    }
    return true;
}

// ESCDELAY as curses takes it, within reason, or the decoder's own delay.
int escape_delay_ms() {
    int escape_delay = static_cast<int>(term::InputDecoder::kDefaultEscapeDelay.count());
    if (const char* env = std::getenv("ESCDELAY")) {
        const int ms = std::atoi(env);
        if (ms > 0 && ms < 10000) escape_delay = ms;
    }
    return escape_delay;
}

}  // namespace

std::unique_ptr<Host> start(std::string& error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    const char* term_name = std::getenv("TERM");
    if (term_name == nullptr || *term_name == '\0') {
        error = "TERM is not set, so the terminal's type is unknown";
        return nullptr;
    }
    if (!load_terminal_type(term_name, error)) return nullptr;
    // The handlers go in before ncurses starts: finding them there, it leaves
    // these signals alone (it would otherwise ignore Ctrl+Z while it draws).
    std::string restore(kModesOff);
    restore += cap("Se") + cap("sgr0") + cap("cnorm") + cap("rmkx") + cap("rmcup");
    const std::string curses_term = colour_terminal(term_name);
    del_curterm(cur_term);  // only asked whether the type is known; newterm loads its own
    cur_term = nullptr;
    // The CP437 glyphs need a UTF-8 character type; a terminal today shows UTF-8
    // even where the locale was left at "C".
    std::setlocale(LC_CTYPE, "");
    if (!utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");

    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return nullptr;
    }
    if (!signals::install(restore, saved)) {
        error = std::string("cannot watch for signals: ") + std::strerror(errno);
        return nullptr;
    }
    SCREEN* screen = start_curses(curses_term.c_str());
    if (screen == nullptr) {
        signals::uninstall();
        error = std::string("cannot start the terminal \"") + term_name + "\"";
        return nullptr;
    }
    set_term(screen);
    // Which byte Backspace sends decides which of 08h and 7Fh is Ctrl+Backspace.
    const std::string kbs = cap("kbs");
    const bool backspace_sends_del = kbs != "\b";
    return std::make_unique<TerminalHost>(screen, saved, backspace_sends_del, escape_delay_ms());
}

}  // namespace platform::terminal
