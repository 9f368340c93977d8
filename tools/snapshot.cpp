// Pictures of Tolvane for the README: the whole program runs on the scripted
// host in a workspace of its own, and three of its frames (the main screen,
// the file selector over a few ROMs, a transfer screen) are written as SVG:
// the 80 x 25 cells in a monospace font and the PC's 16 colours, blinking
// cells in their lit phase, the mouse pointer left out.
//
//   snapshot DIR    writes DIR/main.svg, DIR/selector.svg, DIR/transfer.svg
//
// The pictures depend only on the program: the workspace is made afresh with
// fixed files, and the one figure that depends on the machine, the free space
// of the disk, is shown as a fixed number.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/mainloop.h"
#include "dialogs/known_images.h"
#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_host.h"

namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using platform::scripted::Frame;

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kBaseline = 15;

const char* const kPalette[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                  "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                  "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// The selector's Disk Free field: ten cells right of its label, on the window's row 15.
constexpr int kDiskFreeCol = 16 + 35;
constexpr int kDiskFreeRow = 3 + 15;
constexpr int kDiskFreeWidth = 10;
const char kDiskFree[] = "1048576000";

void Show_Fixed_Disk_Free(Frame& f) {
    const std::string text = std::string(kDiskFreeWidth - (sizeof kDiskFree - 1), ' ') + kDiskFree;
    for (int i = 0; i < kDiskFreeWidth; ++i) f.cells[(kDiskFreeRow * platform::kCols + kDiskFreeCol + i) * 2] =
        static_cast<uint8_t>(text[static_cast<size_t>(i)]);
}

int Paper(const Frame& f, int col, int row) {
    const uint8_t attr = f.attr(col, row);
    return f.blink ? (attr >> 4) & 0x07 : attr >> 4;
}

int Ink(const Frame& f, int col, int row) { return f.attr(col, row) & 0x0F; }

// How much of the cell a block character fills with ink: top, height, left, width in eighths.
bool Block_Part(uint8_t ch, int& top, int& height, int& left, int& width) {
    top = 0, height = 8, left = 0, width = 8;
    switch (ch) {
    case 0xDB: return true;                  // full block
    case 0xDC: top = 4, height = 4; return true;  // lower half
    case 0xDF: height = 4; return true;      // upper half
    case 0xDD: width = 4; return true;       // left half
    case 0xDE: left = 4, width = 4; return true;  // right half
    default: return false;
    }
}

// Cells that show nothing but their paper.
bool Is_Blank(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

bool Is_Glyph(uint8_t ch) {
    int top, height, left, width;
    return !Is_Blank(ch) && !Block_Part(ch, top, height, left, width);
}

void Add_Escaped(std::string& out, char32_t c) {
    switch (c) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default: platform::cp437::append_utf8(out, c);
    }
}

// Paper: one rectangle per run of cells of one colour on a row.
void Add_Paper(std::string& out, const Frame& f) {
    for (int row = 0; row < platform::kRows; ++row) {
        for (int col = 0; col < platform::kCols;) {
            const int paper = Paper(f, col, row);
            int end = col + 1;
            while (end < platform::kCols && Paper(f, end, row) == paper) ++end;
            if (paper != 0) {
                out += "<rect x=\"" + std::to_string(col * kCellWidth) + "\" y=\"" + std::to_string(row * kCellHeight) +
                       "\" width=\"" + std::to_string((end - col) * kCellWidth) + "\" height=\"" +
                       std::to_string(kCellHeight) + "\" fill=\"" + kPalette[paper] + "\"/>\n";
            }
            col = end;
        }
    }
}

// Block characters as rectangles of ink, so that no font leaves seams
// between them; one per run of the same block in the same ink.
void Add_Blocks(std::string& out, const Frame& f) {
    for (int row = 0; row < platform::kRows; ++row) {
        for (int col = 0; col < platform::kCols;) {
            int top, part_height, left, part_width;
            const uint8_t ch = f.ch(col, row);
            if (!Block_Part(ch, top, part_height, left, part_width)) {
                ++col;
                continue;
            }
            const int ink = Ink(f, col, row);
            int end = col + 1;
            // Half blocks of the left or right kind do not join into one rectangle.
            if (part_width == 8) {
                while (end < platform::kCols && f.ch(end, row) == ch && Ink(f, end, row) == ink) ++end;
            }
            out += "<rect x=\"" + std::to_string(col * kCellWidth + left * kCellWidth / 8) + "\" y=\"" +
                   std::to_string(row * kCellHeight + top * kCellHeight / 8) + "\" width=\"" +
                   std::to_string((end - col - 1) * kCellWidth + part_width * kCellWidth / 8) + "\" height=\"" +
                   std::to_string(part_height * kCellHeight / 8) + "\" fill=\"" + kPalette[ink] + "\"/>\n";
            col = end;
        }
    }
}

// The last glyph of the run of one ink that starts at `col` (blanks go with any ink).
int Run_End(const Frame& f, int col, int row) {
    const int ink = Ink(f, col, row);
    int last = col;
    for (int next = col + 1; next < platform::kCols; ++next) {
        const uint8_t c = f.ch(next, row);
        if (Is_Glyph(c)) {
            if (Ink(f, next, row) != ink) break;
            last = next;
        } else if (!Is_Blank(c)) {
            break;
        }
    }
    return last;
}

// Text: one element per run of one ink on a row, every glyph at its cell.
void Add_Text(std::string& out, const Frame& f) {
    out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16.6\" "
           "xml:space=\"preserve\">\n";
    for (int row = 0; row < platform::kRows; ++row) {
        for (int col = 0; col < platform::kCols;) {
            if (!Is_Glyph(f.ch(col, row))) {
                ++col;
                continue;
            }
            const int last = Run_End(f, col, row);
            std::string xs, glyphs;
            for (int at = col; at <= last; ++at) {
                if (!xs.empty()) xs += ' ';
                xs += std::to_string(at * kCellWidth);
                const uint8_t c = f.ch(at, row);
                Add_Escaped(glyphs, Is_Blank(c) ? U' ' : platform::cp437::to_unicode(c));
            }
            out += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * kCellHeight + kBaseline) + "\" fill=\"" +
                   kPalette[Ink(f, col, row)] + "\">" + glyphs + "</text>\n";
            col = last + 1;
        }
    }
    out += "</g>\n";
}

std::string Svg_Of(const Frame& f) {
    const int width = platform::kCols * kCellWidth;
    const int height = platform::kRows * kCellHeight;
    std::string out;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
    Add_Paper(out, f);
    Add_Blocks(out, f);
    Add_Text(out, f);
    out += "</svg>\n";
    return out;
}

bool Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

void Make_File(const fs::path& path, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
}

// The workspace: the virtual cartridge as the transfer tool, as in the demo
// workspace, and a few ROMs named as people name them.
bool Make_Workspace(const fs::path& dir) {
    std::error_code e;
    fs::remove_all(dir, e);
    if (!fs::create_directories(dir, e)) return false;
    Make_File(dir / "Asteroids (USA).a78", 49152);
    Make_File(dir / "Centipede (USA).a78", 16384);
    Make_File(dir / "Pitfall II - Lost Caverns (USA).a26", 10240);
    Make_File(dir / "River Raid (USA).a26", 4096);
    Make_File(dir / "my_game_v0.3.bin", 32768);
    fs::create_symlink(TOLVANE_CART_BINARY, dir / "7800CTRL.EXE", e);
    // At once, so that the picture is the same on every machine: the progress line at 100%.
    ::setenv("TOLVANE_CART_SPEED", "0", 1);
    return !e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: snapshot DIR\n");
        return 2;
    }
    const fs::path out_dir = argv[1];
    const fs::path workspace = fs::temp_directory_path() / ("tolvane-snapshot-" + std::to_string(::getpid()));
    if (!Make_Workspace(workspace)) {
        std::fprintf(stderr, "snapshot: cannot make %s\n", workspace.c_str());
        return 1;
    }
    if (const platform::dos::Outcome drives = platform::dos::configure_drives(("C=" + workspace.string()).c_str());
        !drives.ok()) {
        std::fprintf(stderr, "snapshot: %s\n", drives.words.c_str());
        return 1;
    }

    // The pictures are the same whether or not stella is installed: no
    // database of known images names the workspace's files.
    Known_Images_Take(nullptr, "the pictures ask stella for none");
    Frame main_screen, selector, transfer;
    platform::scripted::ScriptedHost& host = platform::scripted::install_fresh();
    auto take = [&host](Frame& frame) { return [&host, &frame] { frame = host.snapshot(platform::pc()); }; };
    host.idle(2).call(take(main_screen));
    // The command line shown, then Send File: the list, the fourth entry under the marks.
    host.type("l").idle(2).type("s").idle(2).key(keys::Tab).idle(1);
    host.key(keys::Down).idle(1).key(keys::Down).idle(1).key(keys::Down).idle(2).call(take(selector));
    host.key(keys::Enter).idle(2).call(take(transfer)).type(" ").idle(3);
    host.type("q").idle(1).type(" ");
    int status = 0;
    try {
        status = Ctrl_Main();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "snapshot: the script went wrong: %s\n", ex.what());
        status = 1;
    }
    const size_t steps_left = host.events_left();
    platform::install_host(nullptr);
    std::error_code ignored;
    fs::remove_all(workspace, ignored);
    if (status != 0 || steps_left != 0) {
        std::fprintf(stderr, "snapshot: the program did not follow the script (%zu steps left)\n", steps_left);
        return 1;
    }
    Show_Fixed_Disk_Free(selector);
    fs::create_directories(out_dir, ignored);
    const bool written = Write(out_dir / "main.svg", Svg_Of(main_screen)) &&
                         Write(out_dir / "selector.svg", Svg_Of(selector)) &&
                         Write(out_dir / "transfer.svg", Svg_Of(transfer));
    if (!written) {
        std::fprintf(stderr, "snapshot: cannot write into %s\n", out_dir.c_str());
        return 1;
    }
    return 0;
}
