// Every screen of the program, whole, against its golden picture in
// tests/e2e/golden/: the layout, the colours and the cursor in one look.
// `make golden` draws them anew after a change that is meant; the diff is the
// review. What a still picture cannot show (the pointer, blinking, keys) is
// checked cell by cell in the other suites.
#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e_views.h"
#include "support/golden_screen.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;
using Ms = VtermSession::Ms;

// The selector's Disk Free field depends on the disk the test runs on.
const MaskedCells kDiskFree{kX + 35, kY + 15, 10};

// A workspace with the tool and a folder of ROMs of fixed names, sizes and times.
void Make_Workspace(const fs::path& dir) {
    fs::create_directories(dir / "ROMS");
    const struct {
        const char* name;
        size_t size;
    } files[] = {{"7800CTRL.EXE", 100},
                 {"ROMS/Star Drift (2K demo).a26", 2048},
                 {"ROMS/river run v0.3.bin", 4096},
                 {"ROMS/GAME.BIN", 8192}};
    for (const auto& f : files) {
        const fs::path p = dir / f.name;
        std::ofstream(p, std::ios::binary) << std::string(f.size, '\xEA');
        const utimbuf times{1577880000, 1577880000};  // 2020-01-01 12:00 UTC
        ::utime(p.c_str(), &times);
    }
}

struct Screen {
    const char* name;
    std::function<void(VtermSession&)> reach;  // from the main screen; fails the test when it cannot
    std::vector<MaskedCells> masks;
    VtermSession::Env terminal = {};  // xterm-256color unless it says otherwise
};

void Keys_Until(VtermSession& s, const char* keys, const char* shown) {
    s.send(keys);
    ASSERT_TRUE(s.wait_contains(shown)) << s.dump();
}

TEST(GoldenScreens, EachScreenIsThePictureKeptForIt) {
    const Screen screens[] = {
        {"main", [](VtermSession&) {}, {}},
        {"main-command-line-hidden",
         [](VtermSession& s) {
             s.send("l");
             ASSERT_TRUE(s.wait_text(30, 24, "Display Command Line")) << s.dump();
         },
         {}},
        {"main-2600-type-selected",
         [](VtermSession& s) {
             s.send("\x1b[B");
             ASSERT_TRUE(s.wait_text(33, 17, " 262K ")) << s.dump();
         },
         {}},
        {"help", [](VtermSession& s) { ASSERT_NO_FATAL_FAILURE(Keys_Until(s, "?", "Esc")); }, {}},
        {"send-file",
         [](VtermSession& s) {
             ASSERT_NO_FATAL_FAILURE(Keys_Until(s, "s", "   Select File to Send   "));
             ASSERT_TRUE(s.wait_text(kX + 4, kY + 3, "ROMS")) << s.dump();
         },
         {kDiskFree}},
        {"send-file-in-roms",
         [](VtermSession& s) {
             ASSERT_NO_FATAL_FAILURE(Enter_Roms_In_Send_File(s));
             // Down, a key at a time, to the entry whose long name the row shows.
             for (int i = 0; i < 5 && !s.contains("Star Drift (2K demo).a26"); ++i) {
                 s.send("\x1b[B");
                 s.drain(Ms(150));
             }
             ASSERT_TRUE(s.wait_contains("Star Drift (2K demo).a26")) << s.dump();
         },
         {kDiskFree}},
        {"cart-dumping", [](VtermSession& s) { ASSERT_NO_FATAL_FAILURE(Keys_Until(s, "c", "Enter Save Name")); },
         {kDiskFree}},
        {"transfer-prompt",
         [](VtermSession& s) {
             ASSERT_NO_FATAL_FAILURE(Keys_Until(s, "c", "Enter Save Name"));
             ASSERT_NO_FATAL_FAILURE(Keys_Until(s, "o", "*** Press a Key to Continue ***"));
         },
         {}},
        {"quit-prompt", [](VtermSession& s) { ASSERT_NO_FATAL_FAILURE(Keys_Until(s, "q", "Press a Key to Quit")); },
         {}},
        // The PC's colours where the terminal can show them (256 colours
        // above, red, green and blue here), the nearest ANSI ones where not.
        {"main-true-colour", [](VtermSession&) {}, {}, {{"TERM", "vte-256color"}, {"COLORTERM", "truecolor"}}},
        {"main-16-colours", [](VtermSession&) {}, {}, {{"TERM", "xterm-16color"}}},
        {"main-8-colours", [](VtermSession&) {}, {}, {{"TERM", "xterm"}}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        TempDir dir{"golden"};
        ASSERT_FALSE(dir.path.empty());
        Make_Workspace(dir.path);
        VtermSession s;
        VtermSession::Env env = screen.terminal;
        env["TOLVANE_DRIVES"] = "C=" + dir.path.string();
        ASSERT_TRUE(s.start({TOLVANE_BINARY}, env, dir.path.string()));
        ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
        screen.reach(s);
        if (::testing::Test::HasFatalFailure()) return;
        s.drain(Ms(300));  // a picture may arrive in pieces: let the last one settle
        EXPECT_TRUE(Matches_Golden(s, screen.name, screen.masks)) << s.dump();
    }
}

}  // namespace
