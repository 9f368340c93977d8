// Tolvane itself in a pseudo-terminal, read back through libvterm.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_views.h"
#include "support/golden_screen.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"
#include "support/version_text.h"

namespace {

int ansi(int pc_colour) {
    static const int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return kAnsi[pc_colour];
}

TEST(Tolvane, MainScreenSettingsByKeyAndMouseThenQuitWritesTheSettings) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(6, 0, Title_Width()) == Title_Text() && v.text(4, 14, 28) == "F0 Bankswitch Game (Megaboy)" &&
               v.text(33, 17, 6) == " TEST " && v.text(63, 21, 14) == "   Reset LPT  " &&
               v.text(73, 24, 4) == "Quit" && v.mouse_mode() != 0 && v.cell(45, 12).bg == ansi(7);
    })) << s.dump();

    // The main screen as laid out, in its colours: the whole picture, kept in
    // tests/e2e/golden/main.screen.
    s.drain(VtermSession::Ms(200));
    EXPECT_TRUE(Matches_Golden(s, "main")) << s.dump();
    // Said again for the reader, as the picture's flags and cursor line hold them:
    // the selection mark blinks and the text cursor is hidden.
    EXPECT_TRUE(s.cell(48, 14).blink);
    EXPECT_FALSE(s.cursor().visible);
    // The driver's pointer starts at column 45, row 12, but it is drawn only
    // once the terminal has said where the mouse is.
    EXPECT_EQ(s.cell(45, 12).bg, ansi(7)) << "no pointer before the mouse reports\n" << s.dump();
    s.move(45, 12);
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cell(45, 12).bg == ansi(0); }))
        << "the pointer, the cell's colours inverted\n" << s.dump();
    EXPECT_EQ(s.cell(45, 13).bg, ansi(7));

    // A key: Down wraps from Auto Detect to the first 2600 type.
    s.send("\x1b[B");
    ASSERT_TRUE(s.wait_text(33, 17, " 262K ")) << s.dump();
    EXPECT_EQ(s.text(1, 5, 2), "->");
    s.send("l");
    ASSERT_TRUE(s.wait_text(30, 24, "Display Command Line")) << s.dump();

    // A mouse click: the LPT Port field steps to LPT2.
    s.click(50, 21);
    ASSERT_TRUE(s.wait_text(52, 21, "  LPT2  ")) << s.dump();

    // Keys that reach the terminal in one burst all reach the Address editor,
    // which empties the type-ahead before each key.
    s.click(30, 21);
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(34, 21, 5) == "     " && v.cursor().visible; }))
        << s.dump();
    s.send("1a2b\r");
    ASSERT_TRUE(s.wait_text(33, 21, " 1A2B ")) << s.dump();

    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
    EXPECT_FALSE(s.alt_screen()) << "the terminal is given back";
    EXPECT_EQ(s.mouse_mode(), 0);

    const std::vector<uint8_t> want = {0, 0, 2, 0, 0, 1, 0, 0, '0', '0', 0x0D, '1', 'A', '2', 'B', 0x0D,
                                       'C', ':', '\\', '*', '.', '*', 0x0D, 1};
    EXPECT_EQ(Read_File<std::vector<uint8_t>>(dir.path / "TOLVANE.CFG"), want);
}

// A hangup, termination or quit signal on the main screen ends the program as a quit does:
// the settings are written and the terminal is given back.
TEST(Tolvane, ATerminationSignalSavesTheSettingsAndEnds) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        TempDir dir{"e2e"};
        ASSERT_FALSE(dir.path.empty());
        VtermSession s;
        ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
        ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(73, 24, 4) == "Quit"; })) << s.dump();
        s.send("\x1b[H");  // Home: the first 2600 type
        ASSERT_TRUE(s.wait_text(33, 17, " 262K ")) << s.dump();
        ::kill(s.pid(), sig);
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_FALSE(s.alt_screen());
        const std::vector<uint8_t> file = Read_File<std::vector<uint8_t>>(dir.path / "TOLVANE.CFG");
        ASSERT_EQ(file.size(), 24u);
        EXPECT_EQ(file[0], 0);
        EXPECT_EQ(file[1], 0);
    }
}

// A paste is for a path: a long one is cut with one bell, and a key typed
// after it is read once the rest of the paste is, not dropped.
TEST(Tolvane, AKeyTypedAfterALongPasteIsNotLost) {
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "a paste with its end" : "a paste whose end never comes");
        TempDir dir{"e2e"};
        ASSERT_FALSE(dir.path.empty());
        VtermSession s;
        ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
        ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(73, 24, 4) == "Quit"; })) << s.dump();
        s.clear_output();
        if (ends) {
            s.paste(std::string(3000, 'z'));
        } else {
            s.send("\x1b[200~" + std::string(3000, 'z'));
            s.drain(std::chrono::milliseconds(1200));  // the paste ends after a second of silence
        }
        s.send("q");
        ASSERT_TRUE(s.wait_contains("*** Press a Key to Quit ***", std::chrono::milliseconds(15000))) << s.dump();
        size_t bells = 0;
        for (char c : s.output()) bells += c == '\a';
        EXPECT_EQ(bells, 1u) << "one bell for the part of the paste that was dropped";
        s.send(" ");
        EXPECT_EQ(s.wait_exit(), 0);
    }
}

// Under a file size limit too small for the settings, the save fails as on a
// full disk: the old file stays whole and no new file is left beside it.
TEST(Tolvane, ASaveBeyondTheFileSizeLimitKeepsTheOldFile) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    const std::vector<uint8_t> old = {0, 4, 2, 0, 0, 1, 0, 0, '1', '1', 0x0D, '2', '2', '2', '2', 0x0D,
                                      'C', ':', '\\', '*', '.', '*', 0x0D, 0};
    {
        std::ofstream out(dir.path / "TOLVANE.CFG", std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    }
    VtermSession s;
    ASSERT_TRUE(s.start({"prlimit", "--fsize=10", TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}},
                        dir.path.string()));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(73, 24, 4) == "Quit" && v.mouse_mode() != 0 && v.cell(45, 12).bg == ansi(7);
    })) << s.dump();
    s.move(50, 21);
    s.drain(std::chrono::milliseconds(100));
    s.click(50, 21);  // LPT2 to LPT3: a setting that differs from the file
    ASSERT_TRUE(s.wait_text(52, 21, "  LPT3  ")) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
    EXPECT_FALSE(s.alt_screen());
    EXPECT_EQ(Read_File<std::vector<uint8_t>>(dir.path / "TOLVANE.CFG"), old);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "TOLVANE.NEW"));
}

// The process `parent` started, or -1 when it has none (yet).
pid_t Child_Of(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = -1;
    return in >> child ? child : -1;
}

// A second request to end that comes while the settings are saved at quit
// (timeout and make both sending SIGTERM to `make run`) waits for the save:
// the settings land whole and no TOLVANE.NEW is left. strace holds the save
// up in its open of the new file, and the second signal comes then.
TEST(Tolvane, ASecondSignalDuringTheSaveLeavesNoNewFile) {
    if (std::system("/usr/bin/strace -qq -o /dev/null true 2>/dev/null") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    const std::string fresh = (dir.path / "TOLVANE.NEW").string();
    VtermSession s;
    ASSERT_TRUE(s.start({"/usr/bin/strace", "-qq", "-o", "/dev/null", "-P", fresh, "-e", "inject=openat:delay_exit=1000000",
                         TOLVANE_BINARY},
                        {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(73, 24, 4) == "Quit"; })) << s.dump();
    s.send("\x1b[H");  // Home: the first 2600 type, a setting to save
    ASSERT_TRUE(s.wait_text(33, 17, " 262K ")) << s.dump();
    const pid_t tolvane = Child_Of(s.pid());
    ASSERT_GT(tolvane, 0);
    ::kill(tolvane, SIGTERM);
    // Held in its open, the save has made the file already: the second comes now.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(fresh) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(fresh)) << s.dump();
    ::kill(tolvane, SIGTERM);
    s.wait_exit();
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "no new file is left beside the settings";
    const std::vector<uint8_t> file = Read_File<std::vector<uint8_t>>(dir.path / "TOLVANE.CFG");
    ASSERT_EQ(file.size(), 24u) << "the save was made whole";
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file[1], 0);
}

// F3 through the terminal's own spelling of the key, and the wheel's reports
// over the file selector, as a real terminal sends them.
TEST(Tolvane, FunctionKeyAndWheelThroughTheTerminal) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    for (int i = 0; i < 21; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.BIN", i);
        std::ofstream(dir.path / name).put('x');
    }
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(18, 19, 5) == " YES " && v.mouse_mode() != 0 && v.cell(45, 12).bg == ansi(7);
    })) << s.dump();

    s.send("\x1b[13~");  // F3: Fast Transfer, as a click on it
    ASSERT_TRUE(s.wait_text(18, 19, "  NO ")) << s.dump();
    s.send("\x1bOR");  // F3 as xterm sends it in application mode
    ASSERT_TRUE(s.wait_text(18, 19, " YES ")) << s.dump();
    s.send("\x1b[13~");
    ASSERT_TRUE(s.wait_text(18, 19, "  NO ")) << s.dump();

    s.send("s");
    ASSERT_TRUE(s.wait_text(20, 5, "F00.BIN")) << s.dump();
    s.wheel(30, 16, 1);  // over the dialog, away from its list
    ASSERT_TRUE(s.wait_text(20, 5, "F03.BIN")) << s.dump();
    // Twenty-one entries: the window stops with F20 in its last row, a picture
    // that only the last of the three notches shows. (Read after the first,
    // the two notches still on their way and the next one up would reach the
    // driver together, and their sum scrolls no further down.)
    s.wheel(30, 16, 3);
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(20, 5, 7) == "F11.BIN" && v.text(20, 14, 7) == "F20.BIN";
    })) << s.dump();
    s.wheel(30, 16, -1);
    ASSERT_TRUE(s.wait_text(20, 5, "F08.BIN")) << s.dump();
    s.send("\x1b");  // Esc: the selector is cancelled
    ASSERT_TRUE(s.wait_text(63, 17, "   Send File  ")) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
    const std::vector<uint8_t> saved = Read_File<std::vector<uint8_t>>(dir.path / "TOLVANE.CFG");
    ASSERT_GE(saved.size(), 6u);
    EXPECT_EQ(saved[5], 0) << "Fast Transfer saved off";
}

// The user's own file names: the row above the selector's bottom border names
// the host file of the entry under the cursor.
TEST(Tolvane, TheSelectorShowsTheHostNameOfTheEntryUnderTheCursor) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    std::filesystem::create_directories(dir.path / "ROMS");
    std::ofstream(dir.path / "ROMS" / "Asteroids (USA).a78", std::ios::binary) << "1";
    std::ofstream(dir.path / "ROMS" / "Asteroids (Europe).a78", std::ios::binary) << "22";
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    s.send("s");
    ASSERT_TRUE(s.wait_text(16 + 4, 3 + 2, "ROMS")) << s.dump();
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(16, 20, 1) == "╚" && v.text(19, 19, 45) == std::string(45, ' ');
    })) << "nothing while the size field is blank\n" << s.dump();
    // Tab to the list, on ROMS; Enter opens it: ".", "..", then the two aliases.
    s.send("\t");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(19, 19, 5) == "ROMS "; })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.wait_text(16 + 4, 3 + 3, "..")) << s.dump();
    s.send("\x1b[B");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(19, 19, 3) == ".. "; })) << s.dump();
    s.send("\x1b[B");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(16 + 4, 3 + 4, 8) == "ASTERO~1" && v.text(19, 19, 22) == "Asteroids (Europe).a78";
    })) << s.dump();
    EXPECT_EQ(s.text(37, 18, 2), " 2") << "the size field of the same entry";
    EXPECT_EQ(s.cell(19, 19).fg, ansi(11));
    EXPECT_EQ(s.cell(19, 19).bg, ansi(1));
    EXPECT_EQ(s.text(64, 19, 1), "║");
    s.send("\x1b[B");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        // A one-byte file places as a 2K game.
        return v.text(19, 19, 45) == "Asteroids (USA).a78" + std::string(15, ' ') + "1 byte 262K";
    })) << s.dump();
    EXPECT_EQ(s.text(37, 18, 2), " 1");
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(16, 3, 1) != "╔"; })) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// The blinking selection mark and the blinking prompt: the terminal is asked
// to blink the text only, so the paper is the attribute's in both phases.
TEST(Tolvane, BlinkingCellsKeepTheirPaper) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.text(73, 24, 4) == "Quit" && v.contains("->"); }))
        << s.dump();
    int mark_col = -1, mark_row = -1;
    for (int row = 0; row < 25 && mark_row < 0; ++row) {
        const size_t at = s.row_text(row).find("->");
        if (at != std::string::npos) {
            mark_row = row;
            mark_col = static_cast<int>(s.text(0, row, 80).substr(0, at).size());
        }
    }
    ASSERT_GE(mark_row, 0) << s.dump();
    for (int col = mark_col; col < mark_col + 2; ++col) {
        const VtermCell c = s.cell(col, mark_row);
        EXPECT_TRUE(c.blink) << "attribute FFh blinks";
        EXPECT_EQ(c.fg, ansi(15));
        EXPECT_EQ(c.bg, ansi(7)) << "the paper stays grey, not white";
        EXPECT_FALSE(c.reverse) << "no phase drawn by swapping ink and paper";
    }

    // The transfer prompt: paper 8 with blinking on is blinking white on black.
    s.send("c");
    ASSERT_TRUE(s.wait_contains("Enter Save Name")) << s.dump();
    s.send("o");  // Ok on the mask: nothing is run, the prompt follows
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    const size_t at = s.row_text(5).find("***");
    ASSERT_NE(at, std::string::npos) << s.dump();
    for (int col = 25; col < 56; ++col) {
        const VtermCell c = s.cell(col, 5);
        EXPECT_TRUE(c.blink) << col;
        EXPECT_EQ(c.fg, ansi(15)) << col;
        EXPECT_EQ(c.bg, ansi(0)) << col << ": black, not the dark grey of paper 8";
        EXPECT_FALSE(c.reverse) << col;
    }
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

}  // namespace

// Context switches of the process so far: each one a wake-up from a sleep
// (or a preemption, which an idle process does not suffer).
long Switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            total += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    return total;
}

// Nothing to do, nothing shown changing: the program sleeps until input,
// on the main screen, in the file selector and in its path field alike, and
// a key still wakes it at once.
TEST(Tolvane, AnIdleProgramSleepsUntilInput) {
    TempDir dir{"e2e"};
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path / "GAME.BIN") << "x";
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_contains("Quit")) << s.dump();
    struct Step {
        const char* screen;
        const char* keys;  // that lead there
        const char* shown;
    };
    const Step steps[] = {
        {"main screen", "", "Quit"},
        {"file selector", "s", "GAME.BIN"},
        {"path field", "p", "GAME.BIN"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.screen);
        s.send(step.keys);
        ASSERT_TRUE(s.wait_contains(step.shown)) << s.dump();
        s.drain(VtermSession::Ms(300));  // the last change goes out, then all is still
        const long before = Switches(s.pid());
        s.drain(VtermSession::Ms(700));
        // 70 a second when it polled; a stray wake-up or two is the kernel's.
        EXPECT_LE(Switches(s.pid()) - before, 3);
    }
    s.send("\x1b");
    s.drain(VtermSession::Ms(300));
    s.send("\x1b");
    s.drain(VtermSession::Ms(300));
    s.send("q");
    ASSERT_TRUE(s.wait_contains("Press a Key")) << s.dump();
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), 0);
}
