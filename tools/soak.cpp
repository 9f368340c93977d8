// A long run of the real program in a pseudo-terminal, under random keys,
// mouse reports, pastes, pauses and window sizes, to show that memory and
// descriptors stay flat and that the terminal and TOLVANE.CFG come out whole.
//
//   soak [seconds, default 600] [program, default tolvane beside tools/] [seed]
//
// The program runs in a demo workspace (the virtual cartridge as 7800CTRL.EXE,
// a few ROMs) with a directory of hostile names beside it, so that transfers
// run and the selector meets every kind of name; that workspace is its only
// drive, so that a dump chosen at random writes nowhere else. Nothing random quits: q and
// the Quit controls are left out; at the end the program is quit as a user
// would (Esc until the main screen, q, a key), or ended by SIGTERM when that
// does not work. Prints the figures; exits 1 when a check failed.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "process_figures.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

int descriptors(pid_t pid) {
    std::error_code ec;
    int count = 0;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        ++count;
    }
    return ec && count == 0 ? -1 : count;
}

struct Figures {
    long rss_kb = 0;
    int fds = 0;
};
Figures figures_of(pid_t pid) { return {figures::rss_kb(pid), descriptors(pid)}; }

// Names a directory may hold that no DOS name spells: long, not UTF-8,
// look-alikes, names the same but for case, leading dots, a dangling link.
void make_hostile_directory(const fs::path& dir) {
    fs::create_directories(dir / "Deep Directory Name" / "even deeper one");
    for (const char* name : {"Pitfall Adventure (1982).a26", "\xe4\xb8\xad\xe6\x96\x87.bin", "\xff\xfe.bin",
                             "a.bin", "A.BIN", "stra\xc3\x9f" "e.a78", "stra\xce\xb2" "e.a78", ".hidden.bin",
                             "name.with.many.dots.bin", "Deep Directory Name/even deeper one/x.bin"}) {
        std::ofstream(dir / name) << "rom";
    }
    fs::create_symlink("missing target", dir / "dangling.bin");
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// Terminal bytes of keys a user presses, q and Q left out.
std::string random_key(std::mt19937& random) {
    static const char* const kSequences[] = {
        "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1b[3~",
        "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~",
        "\x1b[21~", "\x1b[1;5C", "\x1b[1;5D", "\x1b[Z", "\r", "\t", "\x7f", "\x08", "\x1b", "s", "c", "l", "r",
        "a", "S", "C", "?", "+", "-", "0", "7", "F", "\\", ".", "*", ":", "p", "o", "e", "\xc3\xa9", "\x1bx",
    };
    if (random() % 4 == 0) {  // any printable character but q
        char c = static_cast<char>(' ' + random() % 95);
        if (c == 'q' || c == 'Q') c = 'x';
        return std::string(1, c);
    }
    return kSequences[random() % std::size(kSequences)];
}

std::string random_paste(std::mt19937& random) {
    switch (random() % 4) {
    case 0: return "C:\\ROMS\\*.*";
    case 1: return "C:\\HOSTILE\\Deep Directory Name\\*.BIN";
    case 2: return std::string(50 + random() % 2000, 'x');  // far longer than a path
    default: {
        std::string text;
        for (int n = static_cast<int>(random() % 40); n > 0; --n) {
            const char c = static_cast<char>(' ' + random() % 95);
            text += c == 'q' || c == 'Q' ? 'x' : c;  // pasted text is typed: a q would quit
        }
        return text + "\r\n\xe2\x94\x80\xe2\x98\xba";
    }
    }
}

struct Size {
    int cols, rows;
};
Size random_size(std::mt19937& random) {
    switch (random() % 10) {
    case 0: return {static_cast<int>(random() % 80), static_cast<int>(random() % 25)};  // too small
    case 1: return {static_cast<int>(random() % 65536), static_cast<int>(random() % 65536)};
    case 2: return {0, 0};
    case 3:
    case 4: return {80, 25};
    default: return {80 + static_cast<int>(random() % 240), 25 + static_cast<int>(random() % 100)};
    }
}

// Whether a terminal cell lies on a control that quits, where the screen sits in this window.
bool on_quit_control(Size window, int col, int row) {
    if (window.cols < 80 || window.rows < 25) return false;
    const int c = col - (window.cols > 1000 ? 0 : (window.cols - 80) / 2);
    const int r = row - (window.rows > 400 ? 0 : (window.rows - 25) / 2);
    return (r == 24 && c >= 72 && c <= 77) || (r == 0 && c >= 0 && c <= 3);
}

// TOLVANE.CFG in its layout: eight bytes in their ranges, three texts each
// ended by a carriage return, one last byte, nothing after.
bool settings_whole(const fs::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "missing";
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12) {
        why = std::to_string(bytes.size()) + " bytes, shorter than any settings file";
        return false;
    }
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (b(0) > 1 || b(1) > 9 || b(2) < 1 || b(2) > 3 || b(3) > 1 || b(4) > 1 || b(5) > 1 || b(6) > 1 || b(7) > 1) {
        why = "a byte setting out of its range";
        return false;
    }
    size_t at = 8;
    for (int field = 0; field < 3; ++field) {
        const size_t end = bytes.find('\r', at);
        if (end == std::string::npos || end - at > 80) {
            why = "text field " + std::to_string(field + 1) + " not ended within 80 characters";
            return false;
        }
        at = end + 1;
    }
    if (bytes.size() != at + 1 || b(at) > 1) {
        why = "the last byte is missing, out of range or followed by more";
        return false;
    }
    why = std::to_string(bytes.size()) + " bytes";
    return true;
}

// The modes a terminal has before any program changes them.
termios fresh_modes() {
    termios t{};
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &t);
        ::close(master);
        ::close(slave);
    }
    return t;
}

bool modes_restored(int terminal) {
    const termios want = fresh_modes();
    termios now{};
    if (terminal < 0 || ::tcgetattr(terminal, &now) != 0) return false;
    const tcflag_t lflags = ICANON | ECHO | ISIG | IEXTEN;
    const tcflag_t iflags = ICRNL | IXON;
    return (now.c_lflag & lflags) == (want.c_lflag & lflags) && (now.c_iflag & iflags) == (want.c_iflag & iflags) &&
           (now.c_oflag & OPOST) == (want.c_oflag & OPOST);
}

struct Options {
    int seconds = 600;
    std::string program;
    std::string cart;
    fs::path tools;
    unsigned seed = 0;
};

Options options(int argc, char** argv) {
    Options o;
    o.seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    o.tools = fs::canonical("/proc/self/exe").parent_path();
    o.program = argc > 2 ? fs::absolute(argv[2]).string() : (o.tools.parent_path() / "tolvane").string();
    o.seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3]))
                      : static_cast<unsigned>(Clock::now().time_since_epoch().count());
    o.cart = (fs::path(o.program).parent_path() / "tolvane-cart").string();
    return o;
}

// What the run did and what the program held meanwhile.
struct Run {
    long keys = 0, clicks = 0, moves = 0, pastes = 0, resizes = 0, pauses = 0, transfers = 0;
    Size window{80, 25};
    bool on_transfer_screen = false;
    std::string last_action;
    Figures start, peak, last;
    std::vector<long> tenths;  // resident memory at each tenth of the run, to tell growth from a plateau
    bool ran_throughout = false;
};

bool make_workspace(const Options& o, const fs::path& workspace) {
    const std::string make = (o.tools / "demo_workspace").string() + " '" + workspace.string() + "' '" + o.cart + "'";
    if (std::system((make + " >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "soak: the workspace could not be made (%s)\n", make.c_str());
        return false;
    }
    make_hostile_directory(workspace / "HOSTILE");
    return true;
}

// A click, or a press held over a few moves.
void press_somewhere(VtermSession& s, std::mt19937& random, Run& run) {
    const int col = static_cast<int>(random() % std::max(run.window.cols, 1));
    const int row = static_cast<int>(random() % std::max(run.window.rows, 1));
    if (on_quit_control(run.window, col, row)) return;
    const int button = random() % 5 == 0 ? 2 : 0;
    s.press(col, row, button);
    for (int n = static_cast<int>(random() % 3); n > 0; --n) {
        const int c = std::max(0, col + static_cast<int>(random() % 5) - 2);
        if (!on_quit_control(run.window, c, row)) s.move(c, row);
        ++run.moves;
    }
    s.release(col, row, button);
    ++run.clicks;
}

// Only the window: the reading screen keeps 80 x 25, which the checks at the
// end need, whatever size was asked for.
void resize_window(VtermSession& s, Size size) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(size.cols);
    ws.ws_row = static_cast<unsigned short>(size.rows);
    ::ioctl(s.master_fd(), TIOCSWINSZ, &ws);
}

void one_action(VtermSession& s, std::mt19937& random, Run& run) {
    const unsigned action = random() % 20;
    run.last_action = "action " + std::to_string(action) + " in a window of " + std::to_string(run.window.cols) +
                      " x " + std::to_string(run.window.rows);
    switch (action) {
    case 0:
    case 1: press_somewhere(s, random, run); break;
    case 2:
        s.move(static_cast<int>(random() % std::max(run.window.cols, 1)),
               static_cast<int>(random() % std::max(run.window.rows, 1)));
        ++run.moves;
        break;
    case 3:
        s.paste(random_paste(random));
        ++run.pastes;
        break;
    case 4:
        if (random() % 3 == 0) {
            run.window = random_size(random);
            resize_window(s, run.window);
            ++run.resizes;
        }
        break;
    case 5:
        s.drain(Ms(random() % 1200));
        ++run.pauses;
        break;
    default: {
        const std::string key = random_key(random);
        s.send(key);
        run.last_action += ", key " + printable(key);
        ++run.keys;
        break;
    }
    }
}

// What the program holds after each action, and whether a transfer screen came.
void take_figures(VtermSession& s, Run& run, Clock::time_point began, int seconds) {
    const bool transfer_screen = s.contains("Press a Key to Continue");
    if (transfer_screen && !run.on_transfer_screen) ++run.transfers;
    run.on_transfer_screen = transfer_screen;
    s.clear_output();
    const Figures now = figures_of(s.pid());
    run.peak.rss_kb = std::max(run.peak.rss_kb, now.rss_kb);
    run.peak.fds = std::max(run.peak.fds, now.fds);
    if (Clock::now() - began >= std::chrono::seconds(seconds) * static_cast<long>(run.tenths.size() + 1) / 10) {
        run.tenths.push_back(now.rss_kb);
    }
}

void random_input(VtermSession& s, const Options& o, Run& run) {
    std::mt19937 random(o.seed);
    const auto began = Clock::now();
    const auto end = began + std::chrono::seconds(o.seconds);
    while (Clock::now() < end && s.running()) {
        one_action(s, random, run);
        s.drain(Ms(random() % 15));
        s.wait_exit(Ms(0));
        take_figures(s, run, began, o.seconds);
    }
    run.ran_throughout = s.running();
}

// Back to 80 x 25 as at the start, so that the figures compare; then quit as
// a user would: out of every dialog, q, a key. Returns how it ended.
const char* quit_as_user(VtermSession& s, Run& run) {
    resize_window(s, {80, 25});
    s.drain(Ms(500));
    run.last = run.ran_throughout ? figures_of(s.pid()) : Figures{};
    s.clear_output();
    for (int attempt = 0; attempt < 6 && s.running(); ++attempt) {
        s.send("\x1b");
        s.drain(Ms(400));
        s.send("q");
        s.drain(Ms(400));
        s.send(" ");
        if (s.wait_exit(Ms(1500))) break;
    }
    if (!s.running()) return "q";
    ::kill(s.pid(), SIGTERM);
    return "SIGTERM";
}

// Prints the figures; true when the run left everything as it should.
bool report(VtermSession& s, const Options& o, const Run& run, const char* how, std::optional<int> status,
            int terminal, const fs::path& workspace) {
    const std::string& tail = s.output();
    const size_t paste_on = tail.rfind("\x1b[?2004h");
    const size_t paste_off = tail.rfind("\x1b[?2004l");
    const bool paste_restored = paste_off != std::string::npos && (paste_on == std::string::npos || paste_off > paste_on);
    const bool restored = status && !s.alt_screen() && s.mouse_mode() == 0 && s.cursor().visible && paste_restored &&
                          modes_restored(terminal);
    std::string why;
    const bool settings = settings_whole(workspace / "TOLVANE.CFG", why);
    const bool no_new = !fs::exists(workspace / "TOLVANE.NEW");

    std::printf("soak: %d s of %s, seed %u\n", o.seconds, o.program.c_str(), o.seed);
    std::printf("  input: %ld keys, %ld clicks, %ld moves, %ld pastes, %ld window sizes, %ld pauses; %ld transfer screens seen\n",
                run.keys, run.clicks, run.moves, run.pastes, run.resizes, run.pauses, run.transfers);
    std::printf("  ran throughout: %s\n",
                run.ran_throughout ? "yes" : ("no, it ended before the time, after " + run.last_action).c_str());
    std::printf("  resident memory: %ld kB at the start, %ld kB at the end, %ld kB at most\n", run.start.rss_kb,
                run.last.rss_kb, run.peak.rss_kb);
    std::string series;
    for (const long kb : run.tenths) series += (series.empty() ? "" : ", ") + std::to_string(kb);
    std::printf("  resident memory at each tenth of the run: %s kB\n", series.c_str());
    std::printf("  descriptors: %d at the start, %d at the end, %d at most\n", run.start.fds, run.last.fds,
                run.peak.fds);
    std::printf("  ended by: %s, status %s\n", how, status ? std::to_string(*status).c_str() : "none (still running)");
    std::printf("  terminal restored: %s (alternate screen %s, mouse reports %s, cursor %s, paste mode %s, modes %s)\n",
                restored ? "yes" : "NO", s.alt_screen() ? "still on" : "left", s.mouse_mode() ? "still on" : "off",
                s.cursor().visible ? "shown" : "hidden", paste_restored ? "off" : "left on",
                modes_restored(terminal) ? "as before" : "changed");
    std::printf("  TOLVANE.CFG: %s (%s)%s\n", settings ? "whole" : "DAMAGED", why.c_str(),
                no_new ? "" : ", TOLVANE.NEW left behind");
    const bool flat = run.start.fds == run.last.fds;
    return run.ran_throughout && restored && settings && no_new && flat && status == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = options(argc, argv);
    TempDir workspace("soak");
    if (workspace.path.empty() || !make_workspace(o, workspace.path)) return 2;
    VtermSession s;
    if (!s.start({o.program}, {{"TOLVANE_DRIVES", "C=" + workspace.path.string()}}, workspace.path.string(), 80, 25) ||
        !s.wait_contains("Cart Dumping", Ms(10000))) {
        std::fprintf(stderr, "soak: %s did not show its main screen\n%s", o.program.c_str(), s.dump().c_str());
        return 2;
    }
    // The soak's own hold on the terminal: its modes can be read after the
    // program has gone, and the reading side does not see the pty close.
    const int terminal = ::open(::ptsname(s.master_fd()), O_RDWR | O_NOCTTY | O_CLOEXEC);
    s.drain(Ms(500));
    Run run;
    run.start = figures_of(s.pid());
    run.peak = run.start;
    random_input(s, o, run);
    const char* how = quit_as_user(s, run);
    const std::optional<int> status = s.wait_exit(Ms(10000));
    return report(s, o, run, how, status, terminal, workspace.path) ? 0 : 1;
}
