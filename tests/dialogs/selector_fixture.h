// The file selector's tests: fixture directories mapped as drives C: and D:, a
// patterned screen under the dialog, and readers for the dialog's fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/selector.h"
#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/runtime.h"
#include "platform/keymap.h"
#include "support/fresh.h"
#include "support/screen_cells.h"
#include "system/dirlist.h"
#include "system/files.h"
#include "system/strings.h"

namespace selector_test {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using platform::scripted::ScriptedHost;

// Where both front-end callers put the dialog.
constexpr int X = 16;
constexpr int Y = 3;
constexpr const char* kSendTitle = "   Select File to Send   ";

// The controls as the user sees them: column and row relative to the window, width.
struct Place {
    int col, row, width;
};
constexpr Place kButtonPlaces[9] = {
    {3, 13, 8},  {22, 2, 10}, {35, 2, 10}, {22, 5, 10}, {35, 5, 10},
    {22, 8, 10}, {35, 8, 10}, {22, 11, 10}, {35, 11, 10},
};
constexpr int kPathButton = 0, kOk = 7, kQuit = 8;

using screen_cells::Attr;
using screen_cells::Cell;
using screen_cells::Ch;
using screen_cells::Text;
inline std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// A row of cells as the glyphs the PC shows, in UTF-8.
inline std::string Glyphs(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += platform::cp437::to_utf8(Ch(x + i, y));
    return s;
}
// One hex digit per cell: the ink, or the paper with the blink bit.
inline std::string Inks(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "0123456789ABCDEF"[Attr(x + i, y) & 0x0F];
    return s;
}
inline std::string Papers(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "0123456789ABCDEF"[Attr(x + i, y) >> 4];
    return s;
}

// The dialog's fields, read off the screen.
inline std::string List_Row(int i) { return Trimmed(Text(X + 4, Y + 2 + i, 13)); }
inline std::string Path_Field() { return Trimmed(Text(X + 14, Y + 13, 31)); }
inline std::string Size_Field() { return Text(X + 13, Y + 15, 10); }
inline std::string Free_Field() { return Text(X + 35, Y + 15, 10); }
// The row carrying the list's cursor marks, -1 when none is shown.
inline int Marks_Row() {
    for (int i = 0; i < 10; ++i)
        if (Ch(X + 3, Y + 2 + i) == 0x10 && Ch(X + 17, Y + 2 + i) == 0x11) return i;
    return -1;
}
// The button showing the focus marks, -1 when none does.
inline int Marked_Button() {
    int found = -1;
    for (int i = 0; i < 9; ++i) {
        const Place& p = kButtonPlaces[i];
        if (Ch(X + p.col, Y + p.row) == 0x10 && Ch(X + p.col + p.width - 1, Y + p.row) == 0x11) {
            if (found != -1) return -2;  // two marked buttons: always a fault
            found = i;
        }
    }
    return found;
}
// Where the focus is as the user sees it: a button index, 9 for the list, -1 for none.
inline int Shown_Focus() {
    const int button = Marked_Button();
    if (button != -1) return Marks_Row() == -1 ? button : -2;
    return Marks_Row() == -1 ? -1 : 9;
}

class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = &Fresh_Program();
        char name[] = "/tmp/tolvane-selector-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        fs::create_directories(root_ / "c");
        fs::create_directories(root_ / "d");
        const std::string map = "C=" + (root_ / "c").string() + ";D=" + (root_ / "d").string();
        ASSERT_EQ(platform::dos::configure_drives(map.c_str()).words, "");
        Pattern_Screen();
        // The pointer parked where it lies over nothing, shown once as the main loop leaves it.
        DOS_Set_Mouse(0, 24);
        DOS_Mouse_On();
        DOS_Ink = 7;
        DOS_Paper = 3;
        Settle();
    }

    void TearDown() override {
        platform::dos::configure_drives(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A host file under the directory mapped as drive `drive` (C or D).
    void Make_File(const std::string& rel, uintmax_t size = 0, char drive = 'c') {
        const fs::path p = root_ / std::string(1, drive) / rel;
        fs::create_directories(p.parent_path());
        { std::ofstream(p, std::ios::binary); }
        fs::resize_file(p, size);
    }
    void Make_Dir(const std::string& rel, char drive = 'c') {
        fs::create_directories(root_ / std::string(1, drive) / rel);
    }

    // Every cell different, blink bits included, so that a restore is checked for real.
    void Pattern_Screen() {
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                Cell(x, y)[0] = static_cast<uint8_t>('!' + (x * 3 + y) % 90);
                Cell(x, y)[1] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
            }
        before_.assign(Cell(0, 0), Cell(0, 0) + 4000);
    }
    bool Screen_Unchanged() const { return std::equal(before_.begin(), before_.end(), Cell(0, 0)); }
    uint8_t Old_Attr(int x, int y) const { return before_[(y * 80 + x) * 2 + 1]; }
    uint8_t Old_Ch(int x, int y) const { return before_[(y * 80 + x) * 2]; }

    ScriptedHost& script() { return *host_; }
    // Every key of these scripts is followed by idle(1): the mouse read of the
    // pass that takes the key takes the idle step, so that the mouse steps
    // after a key come in the passes after it.
    // Runs `check` once the passes that took the preceding steps have drawn,
    // the list's cursor marks included (they come with the next pass). A pass
    // polls twice: once for a key, once for the mouse.
    ScriptedHost& Then(std::function<void()> check) { return host_->idle(5).call(std::move(check)); }
    // Lets the first pass load the directory before the script's next step.
    ScriptedHost& Settle() { return host_->idle(3); }

    void Open(const char* path = "C:\\*.*", const char* title = kSendTitle) {
        Str_Copy(Path, path);
        DOS_Select_File(title, X, Y, 1);
    }

    // Mouse steps at cells relative to the window.
    ScriptedHost& Move_To(int col, int row) { return host_->move(X + col, Y + row); }
    ScriptedHost& Move_To_Button(int i) {
        return Move_To(kButtonPlaces[i].col + 1, kButtonPlaces[i].row);
    }
    ScriptedHost& Click_Button(int i) { return Move_To_Button(i).press(1).release(); }
    ScriptedHost& Move_To_Row(int i) { return Move_To(8, 2 + i); }

    fs::path root_;
    ScriptedHost* host_ = nullptr;
    std::vector<uint8_t> before_;
};

}  // namespace selector_test
