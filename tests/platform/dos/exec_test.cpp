#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/exec_keys.h"
#include "platform/dos/exec_output.h"
#include "platform/runtime.h"
#include "platform/keymap.h"
#include "platform/dos/exec_fixture.h"
#include "support/fresh_machine.h"

namespace {

using exec_fixture::LaunchDir;
using exec_fixture::ScopedEnv;
using platform::KeyStroke;
namespace keys = platform::keys;

uint8_t cell_ch(int page, int col, int row) { return platform::pc().video.page(page)[row * 160 + col * 2]; }
uint8_t cell_attr(int page, int col, int row) { return platform::pc().video.page(page)[row * 160 + col * 2 + 1]; }

std::string row_text(int page, int col, int row, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(cell_ch(page, col + i, row));
    return s;
}

// Every cell of every page: blanks in yellow on blue, so that a stray write shows.
void paint_pages() {
    uint8_t* mem = platform::pc().video.memory();
    for (int p = 0; p < platform::kPages; ++p) {
        for (int i = 0; i < platform::kCellBytes; i += 2) {
            mem[p * platform::kPageBytes + i] = ' ';
            mem[p * platform::kPageBytes + i + 1] = 0x1E;
        }
    }
}

std::vector<KeyStroke> drain_keyboard() {
    std::vector<KeyStroke> out;
    auto& kb = platform::pc().keyboard;
    for (;;) {
        if (!kb.available() && !kb.paste_queue().empty()) {
            kb.push(kb.paste_queue().front().key);
            kb.paste_queue().pop_front();
        }
        if (!kb.available()) break;
        out.push_back(kb.pop());
    }
    return out;
}

void type_keys(const std::vector<KeyStroke>& ks) {
    for (const KeyStroke& k : ks) ASSERT_TRUE(platform::pc().keyboard.push(k));
}

std::vector<KeyStroke> typed(const std::string& text) {
    std::vector<KeyStroke> out;
    for (char c : text) out.push_back(keys::for_char(static_cast<uint8_t>(c)));
    return out;
}

// ---- What the program prints ------------------------------------------------

struct OutputCase {
    const char* name;
    const char* output;       // FIXTURE_TOOL_OUTPUT, with its escapes
    const char* expected;     // row 3 from column 5, as CP437 bytes
    int cursor_col, cursor_row;
    int beeps;
};

TEST(ExecOutput, LandsOnTheActivePageWhereTheTeletypePutsIt) {
    const OutputCase cases[] = {
        {"plain text", "ABC", "ABC", 8, 3, 0},
        {"colour, title, charset and cursor sequences are swallowed",
         "\\e[1;31mRED\\e[0m\\e]0;title\\aX\\e(BY\\e7Z\\e[?25l\\e[2J\\e[10;10H\\eP1$r\\e\\\\!", "REDXYZ!", 12, 3, 0},
        {"UTF-8 becomes code page 437, a byte that is no UTF-8 shows as it is", "\xC3\xA9\xE2\x94\x80\\xB0\xE2\x82\xAC",
         "\x82\xC4\xB0?", 9, 3, 0},
        {"the bell rings and writes nothing", "a\\ab", "ab", 7, 3, 1},
        {"a flood of bells rings a few times a second, not once a byte",
         "\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a\\ax", "x", 6, 3, 1},
        {"a tab goes to the next eighth column", "A\\tB", "A  B", 9, 3, 0},
        {"backspace moves back over what stays", "abc\\b\\bX", "aXc", 7, 3, 0},
        {"control codes in a sequence act, the rest of it does not show", "\\e[1\\r2m", "", 0, 3, 0},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& host = Fresh_Dos();
        LaunchDir dir;
        dir.install_tool("tool");
        ScopedEnv out("FIXTURE_TOOL_OUTPUT", c.output);
        paint_pages();
        platform::pc().video.set_cursor(0, 5, 3);

        EXPECT_EQ(platform::dos::exec("tool", "").error, 0);

        const std::string expected(c.expected);
        EXPECT_EQ(row_text(0, 5, 3, static_cast<int>(expected.size())), expected);
        EXPECT_EQ(cell_ch(0, 5 + static_cast<int>(expected.size()), 3), ' ');
        EXPECT_EQ(cell_ch(0, 4, 3), ' ');
        for (int col = 0; col < 80; ++col) EXPECT_EQ(cell_attr(0, col, 3), 0x1E) << col;  // the teletype keeps colours
        EXPECT_EQ(platform::pc().video.cursor(0).col, c.cursor_col);
        EXPECT_EQ(platform::pc().video.cursor(0).row, c.cursor_row);
        EXPECT_EQ(host.beeps(), c.beeps);
    }
}

TEST(ExecOutput, LineEndsScrollAndOtherPagesStayUntouched) {
    auto& host = Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv out("FIXTURE_TOOL_OUTPUT", "first\\nsecond\\n");
    paint_pages();
    platform::pc().video.set_active_page(2);
    platform::pc().video.set_cursor(2, 70, 23);
    platform::pc().video.page(2)[0] = 'T';  // the top row scrolls away

    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);

    // The terminal turns each line feed into CR LF: two rows down, one scroll.
    EXPECT_EQ(row_text(2, 70, 22, 5), "first");
    EXPECT_EQ(row_text(2, 0, 23, 6), "second");
    EXPECT_EQ(cell_ch(2, 0, 0), ' ');
    EXPECT_EQ(platform::pc().video.cursor(2).col, 0);
    EXPECT_EQ(platform::pc().video.cursor(2).row, 24);
    for (int p : {0, 1, 3, 7}) EXPECT_EQ(row_text(p, 0, 23, 80), std::string(80, ' ')) << p;
    // The picture reaches the host.
    ASSERT_FALSE(host.frames().empty());
    EXPECT_EQ(host.frames().back().text(0, 23, 6), "second");
}

TEST(ExecOutput, IsPresentedWhileTheProgramRunsAndWhollyWhenItEnds) {
    auto& host = Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv before("FIXTURE_TOOL_OUTPUT", "Working");
    ScopedEnv sleep("FIXTURE_TOOL_SLEEP_MS", "300");
    ScopedEnv after("FIXTURE_TOOL_AFTER", " done");
    // The caller's picture of this very retrace came just before the launch.
    platform::present_if_due();
    const size_t frames_before = host.frames().size();

    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);

    bool saw_working_alone = false;
    for (size_t i = frames_before; i < host.frames().size(); ++i) {
        if (host.frames()[i].text(0, 0, 12) == "Working     ") saw_working_alone = true;
    }
    EXPECT_TRUE(saw_working_alone);
    ASSERT_FALSE(host.frames().empty());
    EXPECT_EQ(host.frames().back().text(0, 0, 12), "Working done");
}

TEST(ExecOutput, AFloodOfLinesArrivesWhole) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv lines("FIXTURE_TOOL_LINES", "5000");
    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);
    EXPECT_EQ(row_text(0, 0, 22, 10), "Line 4999 ");
    EXPECT_EQ(row_text(0, 0, 23, 10), "Line 5000 ");
    EXPECT_EQ(platform::pc().video.cursor(0).row, 24);
}

TEST(ExecOutput, SequencesAndCharactersCutBetweenReadsStillWork) {
    struct Piece { std::vector<std::string> parts; std::vector<uint8_t> shown; };
    const Piece pieces[] = {
        {{"a\x1b", "[3", "1mb"}, {'a', 'b'}},
        {{"\xE2\x94", "\x80"}, {0xC4}},
        {{"\x1b]2;ti", "tle\x1b", "\\c"}, {'c'}},
        {{"x\xE2\x94"}, {'x', 0xE2, 0x94}},  // cut short at the end: its bytes
    };
    for (const Piece& p : pieces) {
        platform::exec_output::Filter f;
        std::vector<uint8_t> shown;
        auto sink = [&](uint8_t code) { shown.push_back(code); };
        for (const std::string& part : p.parts) f.feed(part, sink);
        f.finish(sink);
        EXPECT_EQ(shown, p.shown) << p.parts[0];
    }
}

TEST(ExecOutput, ABellRingsOnlyAQuarterSecondAfterTheLastThatRang) {
    platform::exec_output::Bell bell;
    const std::chrono::steady_clock::time_point t0{};
    using std::chrono::milliseconds;
    struct Step {
        int at_ms;
        bool rings;
    };
    const Step steps[] = {{0, true}, {10, false}, {249, false}, {250, true}, {260, false}, {499, false}, {600, true}};
    for (const Step& step : steps) EXPECT_EQ(bell.rings(t0 + milliseconds(step.at_ms)), step.rings) << step.at_ms;
}

// ---- Keys ---------------------------------------------------------------------

TEST(ExecKeys, KeysBecomeTerminalBytes) {
    struct Case { KeyStroke key; std::string bytes; };
    const Case cases[] = {
        {keys::for_char('a'), "a"},   {keys::for_char('A'), "A"},       {keys::Enter, "\r"},
        {keys::Backspace, "\x7f"},    {keys::CtrlBackspace, "\x08"},    {keys::Esc, "\x1b"},
        {keys::Tab, "\t"},            {keys::for_char(3), "\x03"},      {keys::Up, "\x1b[A"},
        {keys::Down, "\x1b[B"},       {keys::Right, "\x1b[C"},          {keys::Left, "\x1b[D"},
        {keys::Home, "\x1b[H"},       {keys::End, "\x1b[F"},            {keys::PgUp, "\x1b[5~"},
        {keys::PgDn, "\x1b[6~"},      {keys::Ins, "\x1b[2~"},           {keys::Del, "\x1b[3~"},
        {keys::F(1), "\x1bOP"},       {keys::F(4), "\x1bOS"},           {keys::F(5), "\x1b[15~"},
        {keys::F(10), "\x1b[21~"},    {KeyStroke{0x82, 0}, "\xC3\xA9"}, {KeyStroke{0, 0x73}, "\x1b[1;5D"},
        {KeyStroke{0, 0x03}, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::exec_keys::to_bytes(c.key), c.bytes) << int(c.key.ch) << "/" << int(c.key.scan);
    }
}

TEST(ExecKeys, AltKeysAndKeysWithoutBytes) {
    // Alt+letter is ESC and the letter, as terminals send it.
    EXPECT_EQ(platform::exec_keys::to_bytes(keys::alt('x')), "\x1bx");
    // Keys the terminal has no bytes for are not sent.
    EXPECT_EQ(platform::exec_keys::to_bytes(KeyStroke{0, 0x54}), "");  // Shift+F1
}

// Its terminal echoed every key as typed to it: what it leaves unread is not
// handed on to Tolvane after it ends.
TEST(ExecKeys, KeysWaitingGoToTheProgramAndAreItsAlone) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv read("FIXTURE_TOOL_READ", "2");
    // A line, a line edited with Backspace and an arrow key, then keys it never reads.
    std::vector<KeyStroke> ks = typed("hi");
    ks.push_back(keys::Enter);
    for (KeyStroke k : typed("abX")) ks.push_back(k);
    ks.push_back(keys::Backspace);
    ks.push_back(keys::Up);
    ks.push_back(keys::Enter);
    for (KeyStroke k : typed("zy")) ks.push_back(k);
    ks.push_back(keys::Enter);
    ks.push_back(keys::for_char('w'));
    type_keys(ks);

    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);

    const exec_fixture::Record r = dir.record();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.inputs, (std::vector<std::string>{"hi", "ab\x1b[A"}));
    // A whole unread line and the start of the next one stay the program's.
    EXPECT_EQ(drain_keyboard(), std::vector<KeyStroke>{});
}

TEST(ExecKeys, KeysBeyondTheBufferGoToTheProgramToo) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    type_keys(typed("abcdefghij"));
    // More than the 15 slots of the buffer: a paste that the program never reads.
    for (char c : std::string("klmnopqrst")) platform::pc().keyboard.pasted(keys::for_char(c));

    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);

    EXPECT_EQ(platform::pc().keyboard.count(), 0);
    EXPECT_TRUE(platform::pc().keyboard.paste_queue().empty());
}

// A host like the real terminal: keys typed while the program runs come in
// through its input descriptor and are pumped into the keyboard buffer.
class LiveHost : public platform::Host {
public:
    LiveHost() { EXPECT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    ~LiveHost() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    void type(const std::string& text) const { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }

    void pump(platform::Machine& pc, platform::Poll) override {
        char c = 0;
        while (::read(fds_[0], &c, 1) == 1) pc.keyboard.push(keys::for_char(static_cast<uint8_t>(c)));
    }
    void present(const platform::Machine&) override {}
    bool sleep_until(platform::Machine&, platform::Clock::time_point deadline) override {
        std::this_thread::sleep_until(deadline);
        return false;
    }
    platform::Clock::time_point now() const override { return platform::Clock::now(); }
    void beep() override {}
    int input_fd() const override { return fds_[0]; }
    bool live_input() const override { return true; }

private:
    int fds_[2] = {-1, -1};
};

TEST(ExecKeys, KeysTypedWhileItRunsReachItAndAreItsAlone) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv read("FIXTURE_TOOL_READ", "1");
    auto owned = std::make_unique<LiveHost>();
    const LiveHost& live = *owned;
    platform::install_host(std::move(owned));
    std::atomic<bool> ended{false};
    // Typed once the program waits for its line; a program that never gets it
    // is hung up after a while, so that a fault fails the test instead of hanging it.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        live.type("late\rmore");
        for (int i = 0; i < 1000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) platform::request_termination();
    });

    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);
    ended = true;
    user.join();

    EXPECT_FALSE(platform::termination_requested()) << "the program never got the keys";
    const exec_fixture::Record r = dir.record();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.inputs, std::vector<std::string>{"late"});
    EXPECT_EQ(drain_keyboard(), std::vector<KeyStroke>{}) << "the keys it left unread are not Tolvane's";
    Fresh_Dos();
}

TEST(ExecKeys, CtrlCInterruptsTheProgramNotTolvane) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv sleep("FIXTURE_TOOL_SLEEP_MS", "20000");
    // Our own Ctrl+C handling must not reach the program.
    struct sigaction ignore{}, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved);
    type_keys({keys::for_char(3)});

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    sigaction(SIGINT, &saved, nullptr);

    EXPECT_LT(took, std::chrono::seconds(10));
    // The signal may even come before the program has written its record.
    EXPECT_FALSE(dir.record().ended);
    EXPECT_FALSE(platform::termination_requested());
}

// ---- Finding and starting the program -------------------------------------------

TEST(ExecStart, TheProgramRunsInItsOwnTerminalWithTheTailAsOneArgument) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("7800ctrl.exe");
    ScopedEnv term("TERM", "xterm-256color");
    const std::string tail = "-f -tSEND C:\\ROMS\\GAME ONE.BIN \"quoted\" $HOME;ls * `x` \x82";
    // What we ignore, the program still gets by default.
    struct sigaction ignore{}, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved);

    EXPECT_EQ(platform::dos::exec("7800CTRL.EXE ", tail.c_str()).error, 0);
    sigaction(SIGINT, &saved, nullptr);

    const exec_fixture::Record r = dir.record();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.argc, 2);
    ASSERT_EQ(r.argv.size(), 2u);
    EXPECT_EQ(std::filesystem::path(r.argv[0]).filename(), "7800ctrl.exe");
    EXPECT_EQ(r.argv[1], "-f -tSEND C:\\ROMS\\GAME ONE.BIN \"quoted\" $HOME;ls * `x` \xC3\xA9");
    EXPECT_EQ(std::filesystem::canonical(r.values.at("cwd")), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(r.values.at("term"), "dumb");
    EXPECT_EQ(r.values.at("tty"), "1 size=80x25");
    EXPECT_EQ(r.values.at("session"), "1 pgrp=1");
    EXPECT_EQ(r.values.at("sigint"), "default");
}

// A file Tolvane holds open stays its own: the program inherits no descriptor
// of it (nor of anything else), and the handle and its lock still work afterwards.
TEST(ExecStart, TheProgramInheritsNoneOfTolvanesFiles) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    dir.write_file("TOLVANE.CFG", "AB", 0644);
    platform::dos::Handle held = 0;
    // Open for reading and writing: a writer's handle is the one that holds a lock.
    ASSERT_EQ(platform::dos::open("C:\\TOLVANE.CFG", 2, held), 0);
    const int stray = ::open("/dev/null", O_RDONLY);  // a descriptor of the host's own, without close-on-exec

    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);
    ::close(stray);

    const exec_fixture::Record r = dir.record();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.values.at("fds"), "0");
    char byte = 0;
    uint16_t done = 0;
    EXPECT_EQ(platform::dos::read(held, &byte, 1, done), 0);
    EXPECT_EQ(byte, 'A');
    platform::dos::Handle second = 0;
    EXPECT_EQ(platform::dos::open("C:\\TOLVANE.CFG", 0, second), 32) << "still locked";
    platform::dos::close(held);
}

TEST(ExecStart, TheNameIsMatchedAsDosMatchesIt) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // fixture tools in the directory
        const char* program;
        uint16_t error;
        const char* started;  // which file ran
    };
    const Case cases[] = {
        {"case differs", {"7800ctrl.exe"}, "7800CTRL.EXE", 0, "7800ctrl.exe"},
        {"trailing blanks dropped", {"TOOL"}, "TOOL   ", 0, "TOOL"},
        {"the exact name first", {"TOOL", "tool", "Tool"}, "tool", 0, "tool"},
        {"of several, the first in byte order", {"tOOL", "Tool"}, "TOOL", 0, "Tool"},
        {"missing", {"other"}, "7800CTRL.EXE", 2, ""},
        {"an empty name", {"other"}, "   ", 2, ""},
        {"a prefix is no match", {"7800ctrl.exe"}, "7800CTRL", 2, ""},
        {"the alias of a long host name", {"transfer tool.exe"}, "transf~1.exe", 0, "transfer tool.exe"},
        {"a name with an accent, without case", {"\xC3\xA9t\xC3\xA9.exe"}, "\x90T\x90.EXE", 0, "\xC3\xA9t\xC3\xA9.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh_Dos();
        LaunchDir dir;
        for (const std::string& f : c.files) dir.install_tool(f);
        EXPECT_EQ(platform::dos::exec(c.program, "x").error, c.error);
        const exec_fixture::Record r = dir.record();
        EXPECT_EQ(r.exists, c.error == 0);
        if (r.exists && !r.argv.empty()) {
            EXPECT_EQ(std::filesystem::path(r.argv[0]).filename(), c.started);
        }
    }
}

TEST(ExecStart, ADosPathGoesThroughTheDriveMap) {
    Fresh_Dos();
    LaunchDir dir;
    dir.make_dir("bin");
    dir.install_tool("bin/tool");
    EXPECT_EQ(platform::dos::exec("C:\\BIN\\TOOL", "").error, 0);
    const exec_fixture::Record r = dir.record();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(std::filesystem::path(r.argv[0]).filename(), "tool");
    // It runs in the current directory, not in its own.
    EXPECT_EQ(std::filesystem::canonical(r.values.at("cwd")), std::filesystem::canonical(dir.path()));
    EXPECT_EQ(platform::dos::exec("C:\\BIN\\NONE", "").error, 2);
}

TEST(ExecStart, NeverSearchesThePathNorAShell) {
    Fresh_Dos();
    LaunchDir dir;
    // "sh" and "true" exist along PATH, not here.
    EXPECT_EQ(platform::dos::exec("sh", "-c true").error, 2);
    EXPECT_EQ(platform::dos::exec("true", "").error, 2);
}

// The command line's launch: the caller's own streams and TERM, no terminal of its own.
TEST(ExecStart, AnAttachedProgramSharesTheCallersStreams) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("7800CTRL.EXE");
    ScopedEnv term("TERM", "xterm-256color");
    ScopedEnv output("FIXTURE_TOOL_OUTPUT", "to our own stdout\\n");
    ScopedEnv exit_status("FIXTURE_TOOL_EXIT", "5");
    testing::internal::CaptureStdout();
    const uint16_t result =
        platform::dos::exec_attached("7800CTRL.EXE ", "-f -tSEND C:\\A.BIN", {"TOLVANE_ACTION=send"}).error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to our own stdout\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(platform::dos::exit_status().how, platform::dos::kEndedNormally);
    EXPECT_EQ(platform::dos::exit_status().code, 5);
    const exec_fixture::Record r = dir.record();
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.argv.size(), 2u);
    EXPECT_EQ(r.argv[1], "-f -tSEND C:\\A.BIN");
    EXPECT_EQ(r.values.at("term"), "xterm-256color");
    EXPECT_EQ(r.values.at("tolvane_action"), "send");
    EXPECT_EQ(r.values.at("session"), "0 pgrp=0") << "in the caller's session, where the terminal's Ctrl+C reaches it";
    EXPECT_EQ(r.values.at("fds"), "0");

    EXPECT_EQ(platform::dos::exec_attached("MISSING.EXE", "").error, platform::dos::kFileNotFound);
    dir.write_file("PLAIN.EXE", "text", 0644);
    const platform::dos::Outcome plain = platform::dos::exec_attached("PLAIN.EXE", "");
    EXPECT_EQ(plain.error, platform::dos::kAccessDenied);
    EXPECT_EQ(plain.words, "not executable");
}

// A freshly started program has launched nothing: the exit status of the
// one before it is not its own.
TEST(ExecStart, AFreshProgramHasNoLaunchBehindIt) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("7800CTRL.EXE");
    ScopedEnv exit_status("FIXTURE_TOOL_EXIT", "5");
    ASSERT_EQ(platform::dos::exec("7800CTRL.EXE", "").error, 0);
    ASSERT_EQ(platform::dos::exit_status().code, 5);
    platform::dos::reset();
    EXPECT_EQ(platform::dos::exit_status().how, platform::dos::kEndedNormally);
    EXPECT_EQ(platform::dos::exit_status().code, 0);
}

TEST(ExecStart, AnEndingSessionHangsUpTheProgram) {
    Fresh_Dos();
    LaunchDir dir;
    dir.install_tool("tool");
    ScopedEnv sleep("FIXTURE_TOOL_SLEEP_MS", "20000");
    platform::request_termination();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::dos::exec("tool", "").error, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    platform::clear_termination_request();
    EXPECT_FALSE(dir.record().ended);
}

// ---- Printer port ---------------------------------------------------------------

TEST(Printer, PortsThatAreMissingOrOutOfRangeDoNothingAtOnce) {
    Fresh_Dos();
    const auto start = std::chrono::steady_clock::now();
    for (uint8_t port : {0, 1, 2, 3, 255}) platform::bios::printer_initialise(port);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
