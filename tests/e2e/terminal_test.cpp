// The terminal backend end to end: programs in a pseudo-terminal, read back
// through libvterm as the user's terminal would show them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/e2e_views.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

// The harness itself, on a shell that writes known colours: if this fails,
// the backend tests below would fail for the wrong reason.
TEST(VtermHarness, ReadsTextColoursAndExitStatus) {
    VtermSession s;
    ASSERT_TRUE(s.start({"/bin/sh", "-c", "printf 'ab\\033[34;41mC\\033[5;93;104mD\\033[0m\\342\\225\\220'; exit 3"},
                        {}, "", 20, 4));
    ASSERT_EQ(s.wait_exit(), 3);
    EXPECT_EQ(s.text(0, 0, 5), "abCD═") << s.dump();
    EXPECT_EQ(s.cell(0, 0).fg, VtermSession::kDefaultColour);
    EXPECT_EQ(s.cell(2, 0).fg, 4);
    EXPECT_EQ(s.cell(2, 0).bg, 1);
    EXPECT_FALSE(s.cell(2, 0).blink);
    EXPECT_EQ(s.cell(3, 0).fg, 11);
    EXPECT_EQ(s.cell(3, 0).bg, 12);
    EXPECT_TRUE(s.cell(3, 0).blink);
    EXPECT_EQ(s.cell(4, 0).ch, U'═');
}

TEST(VtermHarness, InputReachesTheChildAndSignalsShowInTheStatus) {
    VtermSession s;
    ASSERT_TRUE(s.start({"/bin/sh", "-c", "stty raw -echo; head -c 5 | od -An -tx1; sleep 30"}, {}, "", 40, 5));
    s.drain(std::chrono::milliseconds(200));
    s.send("\x1b[A");
    s.click(0, 0);  // 9 bytes of press, but head stops at 5 in total
    ASSERT_TRUE(s.wait_contains("1b 5b 41 1b 5b")) << s.dump();
    ::kill(s.pid(), SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
}

}  // namespace

namespace {

using std::chrono::milliseconds;

const std::string kDemo = std::string(TOLVANE_TOOLS_DIR) + "/console_demo";

int ansi(int pc_colour) {
    static const int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return kAnsi[pc_colour];
}

// The demo up and drawn, its mouse tracking on, in a terminal of cols x rows.
void start_demo(VtermSession& s, int cols = 80, int rows = 25) {
    ASSERT_TRUE(s.start({kDemo}, {}, "", cols, rows));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.contains("F10 quits") && v.mouse_mode() == 3;
    })) << s.dump();
}

void expect_terminal_given_back(const VtermSession& s) {
    EXPECT_FALSE(s.alt_screen()) << "still on the alternate screen";
    EXPECT_EQ(s.mouse_mode(), 0) << "mouse tracking left on";
    EXPECT_TRUE(s.cursor().visible) << "cursor left hidden";
    EXPECT_NE(s.output().rfind("\x1b[?2004l"), std::string::npos) << "bracketed paste left on";
    // The keypad and cursor keys back in their normal form (terminfo rmkx after the last smkx).
    const size_t keypad_on = s.output().rfind("\x1b[?1h\x1b=");
    const size_t keypad_off = s.output().rfind("\x1b[?1l\x1b>");
    EXPECT_NE(keypad_off, std::string::npos) << "keypad left in application mode";
    if (keypad_on != std::string::npos && keypad_off != std::string::npos) {
        EXPECT_GT(keypad_off, keypad_on) << "keypad left in application mode";
    }
}

TEST(TerminalDemo, CharactersAndColoursAt80x25) {
    VtermSession s;
    start_demo(s);
    EXPECT_EQ(s.text(2, 0, 20), "Tolvane console demo");
    EXPECT_EQ(s.cell(2, 0).fg, ansi(0));
    EXPECT_EQ(s.cell(2, 0).bg, ansi(7));
    for (int ink = 0; ink < 16; ++ink) {
        const VtermCell c = s.cell(6 + ink, 2);
        EXPECT_EQ(c.ch, static_cast<char32_t>("0123456789ABCDEF"[ink])) << "ink " << ink;
        EXPECT_EQ(c.fg, ansi(ink)) << "ink " << ink;
        EXPECT_EQ(c.bg, 0) << "ink " << ink;
        EXPECT_FALSE(c.blink) << "ink " << ink;
    }
    for (int paper = 0; paper < 8; ++paper) {
        EXPECT_EQ(s.cell(8 + paper, 3).bg, ansi(paper)) << "paper " << paper;
        EXPECT_EQ(s.cell(8 + paper, 3).fg, 15) << "paper " << paper;
    }
    // Bit 7 in blink mode: blinking yellow on black.
    EXPECT_TRUE(s.cell(2, 4).blink);
    EXPECT_EQ(s.cell(2, 4).fg, ansi(14));
    EXPECT_EQ(s.cell(2, 4).bg, 0);

    EXPECT_EQ(s.text(30, 6, 3), "╔══");
    EXPECT_EQ(s.cell(30, 6).fg, 15);
    EXPECT_EQ(s.cell(30, 6).bg, ansi(4));
    // The full block, not blinking, is a blank with its ink as paper: no seams between cells.
    EXPECT_EQ(s.text(32, 8, 21), "═║╔╗ ►◄▲▼• § ░▒▓ ▄▀ é");
    EXPECT_EQ(s.cell(48, 8).bg, s.cell(47, 8).fg);
    EXPECT_EQ(s.cell(48, 8).bg, s.cell(49, 8).fg);
    EXPECT_EQ(s.cell(61, 9).fg, ansi(8)) << "shadow";
    EXPECT_EQ(s.cell(61, 9).bg, 0) << "shadow";
    EXPECT_EQ(s.text(40, 10, 5), " OK ▄");
    EXPECT_EQ(s.cell(41, 10).fg, ansi(14)) << "hot key";
    EXPECT_EQ(s.cell(42, 10).fg, 15);
    EXPECT_EQ(s.cell(42, 10).bg, ansi(2));
    // The driver's pointer is at 45,12 on the window's frame (white on red),
    // drawn once the terminal reports the mouse: attribute XOR 77h.
    EXPECT_EQ(s.cell(45, 12).ch, U'═');
    EXPECT_EQ(s.cell(45, 12).fg, 15) << "no pointer before the mouse reports";
    EXPECT_EQ(s.cell(45, 12).bg, ansi(4));
    EXPECT_FALSE(s.cursor().visible);
    EXPECT_TRUE(s.alt_screen());
    s.move(45, 12);
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cell(45, 12).bg == ansi((0x4F ^ 0x77) >> 4); }))
        << s.dump();
    EXPECT_EQ(s.cell(45, 12).fg, ansi((0x4F ^ 0x77) & 0x0F));
    EXPECT_EQ(s.cell(44, 12).bg, ansi(4));
}

TEST(TerminalDemo, AnEightColourTerminalShowsBrightInkAsBold) {
    VtermSession s;
    ASSERT_TRUE(s.start({kDemo}, {{"TERM", "xterm"}}));
    ASSERT_TRUE(s.wait_contains("F10 quits")) << s.dump();
    for (int ink = 0; ink < 16; ++ink) {
        const VtermCell c = s.cell(6 + ink, 2);
        EXPECT_EQ(c.fg, ansi(ink) & 7) << "ink " << ink;
        EXPECT_EQ(c.bold, ink >= 8) << "ink " << ink;
        EXPECT_EQ(c.bg, 0) << "ink " << ink;
    }
    EXPECT_EQ(s.cell(10, 0).bg, ansi(7));
    EXPECT_EQ(s.cell(30, 6).bg, ansi(4));
}

TEST(TerminalDemo, CentredWithABlackMarginAt100x30) {
    VtermSession s;
    start_demo(s, 100, 30);
    EXPECT_EQ(s.text(12, 2, 20), "Tolvane console demo") << s.dump();
    EXPECT_EQ(s.cell(10, 2).bg, ansi(7));
    EXPECT_EQ(s.cell(89, 2).bg, ansi(7));
    struct Margin {
        int col, row;
    };
    for (Margin m : {Margin{0, 0}, Margin{9, 2}, Margin{90, 2}, Margin{50, 1}, Margin{50, 27}, Margin{99, 29}}) {
        EXPECT_EQ(s.cell(m.col, m.row).bg, 0) << m.col << "," << m.row;
        EXPECT_EQ(s.cell(m.col, m.row).ch, U' ') << m.col << "," << m.row;
    }
    // Mouse reports are measured from the screen's corner.
    s.click(20, 7);
    EXPECT_TRUE(s.wait_text(18, 22, "col 10 row 05")) << s.dump();
}

TEST(TerminalDemo, KeysArriveAsBiosPairs) {
    VtermSession s;
    start_demo(s);
    struct Case {
        const char* name;
        std::string bytes;
        const char* shown;  // "ch XXh scan YYh"
    };
    const Case cases[] = {
        {"letter", "a", "ch 61h scan 1Eh"},
        {"up", "\x1b[A", "ch 00h scan 48h"},
        {"lone esc", "\x1b", "ch 1Bh scan 01h"},
        {"backspace", "\x7f", "ch 08h scan 0Eh"},
        {"ctrl backspace", "\x08", "ch 7Fh scan 0Eh"},
        {"e acute", "\xc3\xa9", "ch 82h scan 00h"},
        {"alt x", "\x1bx", "ch 00h scan 2Dh"},
        {"ctrl d", "\x04", "ch 04h scan 20h"},
        {"keypad 4", "\x1bOt", "ch 34h scan 4Bh"},
        {"f1", "\x1bOP", "ch 00h scan 3Bh"},
    };
    for (const Case& c : cases) {
        s.send(c.bytes);
        EXPECT_TRUE(s.wait_text(8, 18, c.shown, milliseconds(3000))) << c.name << "\n" << s.dump();
    }
    s.send("\x1b[21~");
    EXPECT_EQ(s.wait_exit(), 0);
    expect_terminal_given_back(s);
}

TEST(TerminalDemo, CursorAndBlinkModeFollowTheVideoState) {
    VtermSession s;
    start_demo(s, 100, 30);
    EXPECT_FALSE(s.cursor().visible);
    s.send("\t");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cursor().visible && v.cursor().col == 18; }))
        << s.dump();
    EXPECT_EQ(s.cursor().col, 18);
    EXPECT_EQ(s.cursor().row, 23);
    EXPECT_EQ(s.cursor().shape, 2) << "an underline where the terminal lets the shape be chosen";
    s.send("\t");
    EXPECT_TRUE(s.wait_for([](const VtermSession& v) { return !v.cursor().visible; })) << s.dump();

    // F2: bit 7 now brightens the paper instead of blinking.
    ASSERT_TRUE(s.cell(12, 6).blink);
    s.send("\x1bOQ");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return !v.cell(12, 6).blink; })) << s.dump();
    EXPECT_EQ(s.cell(12, 6).bg, ansi(8));
    EXPECT_EQ(s.cell(12, 6).fg, ansi(14));
    s.send("\x1bOQ");
    EXPECT_TRUE(s.wait_for([](const VtermSession& v) { return v.cell(12, 6).blink && v.cell(12, 6).bg == 0; }));
}

// Keys in one read wait to enter the BIOS buffer one at a time, up to 256
// behind the first; beyond, the rest are dropped with one bell.
TEST(TerminalDemo, KeysBeyondWhatMayWaitBeepOnce) {
    struct Case {
        int keys;
        size_t bells;
    };
    for (const Case c : {Case{20, 0}, Case{400, 1}}) {
        SCOPED_TRACE(c.keys);
        VtermSession s;
        start_demo(s);
        s.clear_output();
        s.send(std::string(static_cast<size_t>(c.keys), 'k') + "z");
        ASSERT_TRUE(s.wait_text(8, 18, c.bells == 0 ? "ch 7Ah scan 2Ch" : "ch 6Bh scan 25h")) << s.dump();
        s.drain(milliseconds(300));
        size_t bells = 0;
        for (char ch : s.output()) bells += ch == '\a';
        EXPECT_EQ(bells, c.bells);
    }
}

TEST(TerminalDemo, MouseMovesPressesAndClicks) {
    VtermSession s;
    start_demo(s);
    s.move(3, 4);
    EXPECT_TRUE(s.wait_text(8, 19, "col 03 row 04 buttons 0")) << s.dump();
    s.press(7, 8, 2);
    EXPECT_TRUE(s.wait_text(8, 19, "col 07 row 08 buttons 2")) << s.dump();
    s.release(7, 8, 2);
    EXPECT_TRUE(s.wait_text(8, 19, "col 07 row 08 buttons 0")) << s.dump();
    EXPECT_EQ(s.text(8, 20, 13), "col -- row --") << "a right click is no left click";
    // Press and release in one read: the program still sees the button held.
    s.click(79, 24);
    EXPECT_TRUE(s.wait_text(8, 20, "col 79 row 24")) << s.dump();
    // The pointer moved with the mouse, and video memory never kept it.
    EXPECT_EQ(s.cell(45, 12).bg, ansi(4));
    EXPECT_EQ(s.cell(79, 24).bg, ansi(1 ^ 7));
}

TEST(TerminalDemo, PastedTextArrivesKeyByKey) {
    VtermSession s;
    start_demo(s);
    s.paste("x y");  // the space flips the toggle
    EXPECT_TRUE(s.wait_text(8, 18, "ch 79h scan 15h")) << s.dump();
    EXPECT_EQ(s.text(8, 21, 6), "######");
}

TEST(TerminalDemo, ASmallTerminalAsksForMoreAndTheProgramRunsOn) {
    VtermSession s;
    start_demo(s, 100, 30);
    s.resize(70, 20);
    // The request's three lines may arrive in pieces: wait for the last.
    EXPECT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.contains("at least 80 × 25 (it is 70 × 20).") &&
               v.text(0, 1, 29) == "Keys wait for a larger window" && v.text(0, 2, 13) == "Ctrl+C quits.";
    })) << s.dump();
    EXPECT_FALSE(s.contains("F10 quits"));
    s.clear_output();
    s.send("b");
    s.drain(milliseconds(100));
    EXPECT_NE(s.output().find('\a'), std::string::npos) << "a key typed unseen rings the bell";
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_text(2, 0, "Tolvane console demo")) << s.dump();
    EXPECT_FALSE(s.contains("at least"));
    s.drain(milliseconds(100));
    EXPECT_FALSE(s.contains("ch 62h")) << "the key typed unseen was dropped";
    s.send("c");
    EXPECT_TRUE(s.wait_text(8, 18, "ch 63h scan 2Eh")) << s.dump();
}

// The peak resident memory of a process, in kB (VmHWM); -1 when unknown.
long peak_rss_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Every window size a terminal can report works, and what the host keeps of
// the window stays bounded: the screen centred, or the one-line request.
TEST(TerminalDemo, EveryWindowSizeWorksAndMemoryStaysBounded) {
    VtermSession s;
    start_demo(s);
    const long at_start = peak_rss_kb(s.pid());
    ASSERT_GT(at_start, 0);
    struct Size {
        int cols, rows;
    };
    for (Size size : {Size{0, 0}, Size{1, 1}, Size{0, 25}, Size{80, 0}, Size{1000, 400}, Size{1001, 400},
                      Size{5000, 5000}, Size{30000, 30000}, Size{65535, 65535}, Size{65535, 1}, Size{1, 65535}}) {
        SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows));
        s.resize_pty(size.cols, size.rows);
        s.drain(milliseconds(150));
        ASSERT_TRUE(s.running());
    }
    s.resize(100, 30);
    ASSERT_TRUE(s.wait_text(12, 2, "Tolvane console demo")) << s.dump();
    s.send("a");
    EXPECT_TRUE(s.wait_text(18, 20, "ch 61h scan 1Eh")) << s.dump();
    // Some 35 MB at the largest window the screen is shown in, and no more
    // beyond it; a sanitizer build pays about twice that for its bookkeeping.
    const long grown_mb = (peak_rss_kb(s.pid()) - at_start) / 1024;
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown_mb, 128);
#else
    EXPECT_LT(grown_mb, 48);
    EXPECT_LT(peak_rss_kb(s.pid()) / 1024, 64);
#endif
    s.send("\x1b[21~");
    EXPECT_EQ(s.wait_exit(), 0);
    expect_terminal_given_back(s);
}

TEST(TerminalDemo, ATooLargeTerminalAsksForLessAndTheProgramRunsOn) {
    VtermSession s;
    start_demo(s);
    s.resize(1001, 30);
    EXPECT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.contains("at most 1000 × 400 (it is 1001 × 30).") && v.text(0, 2, 13) == "Ctrl+C quits.";
    })) << s.dump();
    EXPECT_FALSE(s.contains("F10 quits"));
    s.resize(1000, 30);
    EXPECT_TRUE(s.wait_text(462, 2, "Tolvane console demo")) << s.dump();
    EXPECT_FALSE(s.contains("at most"));
}

// With no screen shown, a click lands on whatever control lies there unseen
// (the close mark under the message's first word, say): clicks do nothing.
TEST(TerminalDemo, ClicksInATooSmallTerminalDoNothing) {
    VtermSession s;
    start_demo(s, 100, 30);
    s.resize(70, 20);
    ASSERT_TRUE(s.wait_contains("at least 80 × 25")) << s.dump();
    s.click(2, 0);
    s.press(5, 5);
    s.drain(milliseconds(300));
    s.release(5, 5);
    s.drain(milliseconds(300));
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_text(0, 19, "Mouse:")) << s.dump();
    s.drain(milliseconds(300));
    EXPECT_EQ(s.text(8, 20, 13), "col -- row --") << s.dump();
    EXPECT_EQ(s.text(30, 19, 1), "0") << "no button is held";
}

// How a crash by `sig` ends the program: by the signal, unless a handler that
// was there before the terminal's takes it. AddressSanitizer's does for
// SIGSEGV and SIGBUS: it reports the crash and exits with status 1.
int crash_status(int sig) {
#if defined(__SANITIZE_ADDRESS__)
    if (sig == SIGSEGV || sig == SIGBUS) return 1;
#endif
    return 128 + sig;
}

TEST(TerminalDemo, EveryWayOutGivesTheTerminalBack) {
    struct Case {
        const char* name;
        int signal;  // 0: F10
        int status;
    };
    const Case cases[] = {
        {"F10", 0, 0},
        {"SIGTERM: the program ends in its own way", SIGTERM, 0},
        {"SIGHUP", SIGHUP, 0},
        {"SIGINT", SIGINT, 0},
        {"SIGSEGV: restored, then the signal", SIGSEGV, crash_status(SIGSEGV)},
        {"SIGABRT", SIGABRT, crash_status(SIGABRT)},
        {"SIGBUS", SIGBUS, crash_status(SIGBUS)},
        {"SIGQUIT: asks to end, as SIGTERM does", SIGQUIT, 0},
        {"SIGUSR1: restored, then the signal", SIGUSR1, 128 + SIGUSR1},
        {"SIGUSR2", SIGUSR2, 128 + SIGUSR2},
        {"SIGALRM", SIGALRM, 128 + SIGALRM},
        {"SIGVTALRM", SIGVTALRM, 128 + SIGVTALRM},
        {"SIGPROF", SIGPROF, 128 + SIGPROF},
        {"SIGXCPU", SIGXCPU, 128 + SIGXCPU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VtermSession s;
        start_demo(s);
        if (c.signal == 0) s.send("\x1b[21~");
        else ::kill(s.pid(), c.signal);
        EXPECT_EQ(s.wait_exit(), c.status);
        expect_terminal_given_back(s);
    }
}

// A write to a closed pipe or past the file size limit fails with an error the
// caller handles; the signals that would otherwise end the program are ignored.
TEST(TerminalDemo, SigpipeAndSigxfszAreIgnored) {
    for (int sig : {SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(sig);
        VtermSession s;
        start_demo(s);
        ::kill(s.pid(), sig);
        s.send("a");
        EXPECT_TRUE(s.wait_text(8, 18, "ch 61h scan 1Eh")) << s.dump();
        EXPECT_TRUE(s.running());
        s.send("\x1b[21~");
        EXPECT_EQ(s.wait_exit(), 0);
        expect_terminal_given_back(s);
    }
}

TEST(TerminalDemo, ASecondRequestToEndEndsAtOnce) {
    VtermSession s;
    start_demo(s);
    // Both arrive before the program can act on the first.
    ::kill(s.pid(), SIGSTOP);
    ::kill(s.pid(), SIGHUP);
    ::kill(s.pid(), SIGTERM);
    ::kill(s.pid(), SIGCONT);
    const std::optional<int> status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(*status == 128 + SIGTERM || *status == 128 + SIGHUP) << *status;
    expect_terminal_given_back(s);
}

TEST(TerminalDemo, CtrlCEndsTheProgramNormally) {
    VtermSession s;
    start_demo(s);
    s.send("\x03");
    EXPECT_EQ(s.wait_exit(), 0);
    expect_terminal_given_back(s);
}

TEST(TerminalDemo, CtrlZSuspendsAndTheScreenComesBackOnResume) {
    VtermSession s;
    // A job-control shell as parent, so that the stop really stops.
    ASSERT_TRUE(s.start({"bash", "-c", "set -m; \"$0\"; echo \"stopped $?\"; fg >/dev/null; echo \"ended $?\"", kDemo}));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.contains("F10 quits") && v.mouse_mode() == 3; }))
        << s.dump();
    s.send("a");
    ASSERT_TRUE(s.wait_text(8, 18, "ch 61h scan 1Eh")) << s.dump();
    s.send("\x1a");
    // bash prints on the normal screen after the stop, and fg continues the demo.
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.output().find("stopped") != std::string::npos; }))
        << "the demo did not stop\n" << s.dump();
    const size_t stopped = s.output().find("stopped 148");
    ASSERT_NE(stopped, std::string::npos);
    const std::string before_stop = s.output().substr(0, stopped);
    EXPECT_NE(before_stop.rfind("\x1b[?1003l"), std::string::npos) << "mouse tracking left on while stopped";
    EXPECT_NE(before_stop.rfind("\x1b[?1049l"), std::string::npos) << "alternate screen kept while stopped";
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        // The modes are sent again after the picture: wait for them too.
        return v.alt_screen() && v.contains("F10 quits") && v.text(8, 18, 15) == "ch 61h scan 1Eh" &&
               v.mouse_mode() == 3;
    })) << "mouse mode " << s.mouse_mode() << "\n" << s.dump();
    s.send("c");
    EXPECT_TRUE(s.wait_text(8, 18, "ch 63h scan 2Eh")) << s.dump();
    s.send("\x1b[21~");
    EXPECT_TRUE(s.wait_contains("ended 0")) << s.dump();
    EXPECT_EQ(s.wait_exit(), 0);
    expect_terminal_given_back(s);
}

TEST(TerminalStart, WithoutATerminalSaysSoAndTouchesNothing) {
    char dir_template[] = "/tmp/tolvane-term-XXXXXX";
    const char* dir = ::mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    struct Case {
        std::string program;
        std::string redirect;
    };
    const Case cases[] = {
        {kDemo, "</dev/null"},
        {kDemo, ">/dev/null"},
        {TOLVANE_BINARY, "</dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.redirect);
        VtermSession s;
        ASSERT_TRUE(s.start({"/bin/sh", "-c", "\"$0\" " + c.redirect + "; echo \"status $?\"", c.program},
                            {}, dir));
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_TRUE(s.contains("must be a terminal")) << s.dump();
        EXPECT_TRUE(s.contains("status 1")) << s.dump();
        EXPECT_FALSE(s.alt_screen());
    }
    EXPECT_EQ(::rmdir(dir), 0) << "the program left a file in " << dir;
}

TEST(TerminalStart, AnUnknownTerminalTypeIsNamed) {
    struct Case {
        std::optional<std::string> term;
        const char* says;
    };
    const Case cases[] = {
        {"no-such-terminal", "\"no-such-terminal\" is not known"},
        {std::nullopt, "TERM is not set"},
        {"dumb", "the terminal type \"dumb\" cannot place the cursor"},
    };
    for (const Case& c : cases) {
        VtermSession s;
        ASSERT_TRUE(s.start({kDemo}, {{"TERM", c.term}}));
        EXPECT_EQ(s.wait_exit(), 1);
        EXPECT_TRUE(s.contains(c.says)) << s.dump();
        EXPECT_FALSE(s.alt_screen());
    }
}

}  // namespace

namespace {

// The paper of every cell of the main screen, row by row.
std::vector<int> Papers(const VtermSession& v) {
    std::vector<int> papers;
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) papers.push_back(v.cell(col, row).bg);
    }
    return papers;
}

// Tolvane's main screen, up in a terminal of the type `term`, in an empty directory.
bool Start_Main_Screen(VtermSession& s, const TempDir& dir, const std::string& term) {
    return s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}, {"TERM", term}},
                   dir.path.string()) &&
           s.wait_for([](const VtermSession& v) { return v.text(73, 24, 4) == "Quit" && v.contains("->"); });
}

bool Terminal_Type_Known(const std::string& term) {
    return std::system(("infocmp " + term + " >/dev/null 2>&1").c_str()) == 0;
}

// Terminals of 8, 16, 88 and 256 colours, and entries that leave the size to
// the terminal itself (linux, putty): each shows every cell of the main screen
// on the paper it has on xterm-256color. A terminal without colours starts and
// quits cleanly.
TEST(TerminalTypes, EveryCellKeepsItsPaper) {
    TempDir reference_dir{"e2e"};
    ASSERT_FALSE(reference_dir.path.empty());
    VtermSession reference;
    ASSERT_TRUE(Start_Main_Screen(reference, reference_dir, "xterm-256color")) << reference.dump();
    reference.drain(std::chrono::milliseconds(300));  // the first picture may arrive in pieces
    const std::vector<int> want = Papers(reference);
    std::vector<std::string> want_rows;
    for (int row = 0; row < 25; ++row) want_rows.push_back(reference.row_text(row));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(reference));

    struct Case {
        const char* term;
        bool colours;
    };
    const Case cases[] = {
        {"xterm", true},  {"screen", true},  {"screen-256color", true}, {"tmux-256color", true},
        {"linux", true},  {"putty", true},   {"konsole", true},         {"gnome", true},
        {"rxvt-unicode", true}, {"vt220", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        if (!Terminal_Type_Known(c.term)) continue;  // rxvt-unicode's own entry comes with it
        TempDir dir{"e2e"};
        ASSERT_FALSE(dir.path.empty());
        VtermSession s;
        ASSERT_TRUE(Start_Main_Screen(s, dir, c.term)) << s.dump();
        // Read until the picture is whole; what differs then is reported below.
        s.wait_for([&](const VtermSession& v) {
            for (int row = 0; row < 25; ++row) {
                if (v.row_text(row) != want_rows[static_cast<size_t>(row)]) return false;
            }
            return !c.colours || Papers(v) == want;
        }, std::chrono::milliseconds(3000));
        if (c.colours) {
            const std::vector<int> got = Papers(s);
            int wrong = 0;
            std::string first;
            for (size_t i = 0; i < got.size(); ++i) {
                if (got[i] == want[i]) continue;
                if (wrong++ == 0) {
                    first = std::to_string(i % 80) + "," + std::to_string(i / 80) + " on " + std::to_string(got[i]) +
                            " for " + std::to_string(want[i]);
                }
            }
            EXPECT_EQ(wrong, 0) << "cells on another paper, the first at " << first << "\n" << s.dump();
            // The blinking mark of the selected type, white on grey, stays readable
            // where bold does not brighten: visible at least while it blinks on.
            for (int col = 48; col < 50; ++col) EXPECT_NE(s.cell(col, 14).fg, s.cell(col, 14).bg) << col;
        }
        // The line drawing and every other character as on xterm.
        for (int row = 0; row < 25; ++row) EXPECT_EQ(s.row_text(row), want_rows[row]) << "row " << row;
        ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
        EXPECT_FALSE(s.alt_screen());
    }
}

}  // namespace

namespace {

// Keys that reach the terminal together, faster than the BIOS buffer empties
// (a multiplexer's send-keys, a macro): the line editor, which empties the
// type-ahead before each key, still gets every one of them.
TEST(TerminalKeys, ABurstOfFortyKeysReachesThePathFieldWhole) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    std::filesystem::create_directories(dir.path / "ROMS" / "A2345678" / "B2345678" / "C2345678");
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    s.send("s");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\*.*"; })) << s.dump();
    s.send("p");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cursor().visible; })) << s.dump();
    s.send("\x1bOP");  // F1 empties the field
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v).empty(); })) << s.dump();
    const std::string path = "C:\\ROMS\\A2345678\\B2345678\\C2345678\\D.BIN";
    ASSERT_EQ(path.size(), 40u);
    s.send(path + "\r");  // one read: the path and Enter
    ASSERT_TRUE(s.wait_for([&](const VtermSession& v) { return Path_Field(v) == path.substr(0, 30); })) << s.dump();
    // Ok on a file that is not there: the message names the whole path.
    s.send("o");
    ASSERT_TRUE(s.wait_contains(path + " names no file: nothing was sent.")) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

}  // namespace
namespace {

// The README's round trip, key by key as it is written there, in the demo
// workspace `make run` makes: a ROM sent by its alias, the cartridge dumped
// into a new file, and the dump compared with the ROM by cmp.
TEST(ReadmeRoundTrip, TheDumpHoldsTheRomsBytes) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    const std::filesystem::path demo = dir.path / "demo";
    ASSERT_EQ(std::system(("'" + std::string(TOLVANE_TOOLS_DIR) + "/demo_workspace' '" + demo.string() + "' '" +
                           TOLVANE_CART_BINARY + "'")
                              .c_str()),
              0);
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {}, demo.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();

    // Types `text` into the selector's path field: P, F1 to empty it, the
    // name, Enter, then O.
    auto path_then_ok = [&](const std::string& text) {
        s.send("p");
        ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cursor().visible; })) << s.dump();
        s.send("\x1bOP");
        ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v).empty(); })) << s.dump();
        s.send(text);
        s.send("\r");
        ASSERT_TRUE(s.wait_for([&](const VtermSession& v) { return Path_Field(v) == text && !v.cursor().visible; }))
            << s.dump();
        s.send("o");
        ASSERT_TRUE(s.wait_contains("Done.", std::chrono::milliseconds(15000))) << s.dump();
        ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
        ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    };
    // 1. `s` opens Send File in C:\ROMS, the long names shown by their aliases.
    s.send("s");
    ASSERT_TRUE(s.wait_contains("STARDR~1.A26")) << s.dump();
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\ROMS\\*.*"; })) << s.dump();
    ASSERT_NO_FATAL_FAILURE(path_then_ok("C:\\ROMS\\STARDR~1.A26"));
    // 2. `c` opens Cart Dumping: the same steps with a new name.
    s.send("c");
    ASSERT_TRUE(s.wait_contains("Enter Save Name")) << s.dump();
    ASSERT_NO_FATAL_FAILURE(path_then_ok("C:\\BACK.BIN"));
    // 3. `q` and a key.
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));

    const std::string rom = (demo / "ROMS" / "Star Drift (2K demo).a26").string();
    EXPECT_EQ(std::system(("cmp '" + rom + "' '" + (demo / "BACK.BIN").string() + "'").c_str()), 0);
}

}  // namespace
