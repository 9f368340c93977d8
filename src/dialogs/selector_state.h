// The file selector's parts, private to it: one call's state, shared by the
// drawing phase (selector_draw.cpp), the input phase (selector_input.cpp)
// and the opening and closing (selector.cpp).
#pragma once

#include "system/types.h"

namespace selector {

// The window reaches Z columns to the right of its left column.
constexpr BYTE Z = 48;

constexpr BYTE kFocusPath = 0;
constexpr BYTE kFocusOk = 7;
constexpr BYTE kFocusQuit = 8;
constexpr BYTE kFocusList = 9;
constexpr BYTE kNoPress = 0xFF;
constexpr BYTE kCloseOk = 0xFE;
constexpr BYTE kCloseCancel = 0xFF;
constexpr WORD kRepeatPasses = 777;
constexpr BYTE kWheelEntries = 3;  // the list scrolls by this many entries a notch

struct Button {
    const char* label;
    BYTE col;  // relative to X; the zone is the label's cells
    BYTE row;  // relative to Y
    BYTE paper;
    BYTE hotkey_pos;
};

// By focus index: Path, Disk A to Disk F, Ok, Quit.
inline constexpr Button kButtons[9] = {
    {"  Path  ", 3, 13, 5, 2},     {"  Disk A  ", 22, 2, 2, 7}, {"  Disk B  ", 35, 2, 2, 7},
    {"  Disk C  ", 22, 5, 6, 7},   {"  Disk D  ", 35, 5, 6, 7}, {"  Disk E  ", 22, 8, 6, 7},
    {"  Disk F  ", 35, 8, 6, 7},   {"    Ok    ", 22, 11, 4, 4}, {"   Quit   ", 35, 11, 4, 3},
};

// Cells relative to X and Y, both corners included.
struct Box {
    BYTE left;
    BYTE top;
    BYTE right;
    BYTE bottom;
};

// The window's other parts, in one place as kButtons has the buttons: the
// drawing, the pointer's zones and the keys all read their cells here.
struct Layout {
    Box window;
    BYTE title_centre;  // the title is centred on this column of the top row
    BYTE size_label;    // "File Size" and "Disk Free", on the fields' row
    BYTE free_label;
    Box list;             // one entry a row, the cursor's marks in its first and last column
    BYTE list_names;      // where an entry's name starts
    BYTE pressed_width;   // an entry pressed with the mouse, widened with blanks
    BYTE arrows;          // the scroll arrows: up on the list's top row, down on its bottom row
    Box path;             // the path field; File_Path from one cell in
    BYTE path_shown;      // the characters of File_Path it shows
    BYTE path_edited;     // the editor's width in it
    Box size;             // right-aligned to their last column
    Box free;
    Box host_name;        // the row under the fields
};

inline constexpr Layout kLayout = {
    .window = {0, 0, Z, 17},
    .title_centre = 24,
    .size_label = 3,
    .free_label = 25,
    .list = {3, 2, 17, 11},
    .list_names = 4,
    .pressed_width = 13,
    .arrows = 19,
    .path = {13, 13, 44, 13},
    .path_shown = 30,
    .path_edited = 31,
    .size = {13, 15, 22, 15},
    .free = {35, 15, 44, 15},
    .host_name = {3, 16, 47, 16},
};
// The entries the list shows at once.
constexpr BYTE kListRows = kLayout.list.bottom - kLayout.list.top + 1;

// One call's dialog state, under the names the rest of the system knows it by.
struct Selector {
    BYTE X = 0;
    BYTE Y = 0;
    BYTE P = kFocusQuit;  // focus: 0 Path, 1..6 Disk A..F, 7 Ok, 8 Quit, 9 the list
    WORD LL = 0;          // entry in the first list row
    WORD B = 0;           // cursor row in the list window, 0 to kListRows - 1
    BYTE N = 2;           // 2 reload and redraw the list, 1 redraw the list
    BYTE C = 1;           // the focus changed: redraw the buttons
    BYTE T3 = 0;          // cursor row before this pass's list movement
    BYTE T4 = 0;          // 1 refresh the size field, 0xFE close with success, 0xFF cancelled
    BYTE T5 = 0;          // the buttons now down do not count
    BYTE T6 = 0;          // the pointer lies over a control
    BYTE T7 = kNoPress;   // control pressed with the left button
    WORD T8 = 0;          // entry pressed with the left button
    WORD TT = 0;          // passes before the scroll arrows repeat
    BYTE L = 0;           // pointer column relative to X
    BYTE H = 0;           // pointer row relative to Y
    BYTE T1 = 0;          // the caller's ink
    BYTE T2 = 0;          // the caller's paper
    STRING S3 = "";       // candidate path
    BYTE HN = 0;          // the row under the size field shows a host name
    DWORD III = 0;        // number on its way to the screen
    WORD RA = 0xFFFF;     // the cursor entry whose neighbours are being read ahead
    BYTE RS = 0;          // the steps of that read done
};

BYTE list_has_focus(const Selector& s);
// A box of the window filled with blanks in the colours in use.
void clear_box(const Selector& s, const Box& box);
BYTE in_list_zone(BYTE L, BYTE H);
// The control under (L, H), or 0xFF for none; the list counts only with entries.
BYTE control_at(BYTE L, BYTE H);
// The size field is refreshed at the next drawing. The pass that closes the
// dialog keeps its outcome: the pointer may have moved the cursor in that
// same pass, and a size request would keep the dialog open with the picked
// directory already cut off.
void ask_for_size(Selector& s);
void blank_marks(const Selector& s, WORD row);
// Closes with nothing picked.
void cancel(Selector& s);
// path = the DOS path of a list entry: the list's directory and the entry's name.
void entry_path(char* path, const char* name);
// What the host-name row shows of list entry `entry`, each STRING: its host
// name (its DOS name when it has none, "." and ".." as they are), and for a
// file the row's size and type and the name the reference's database gives
// it (label and known, empty where there are none). What it reads is kept
// (rom_cache), so that asking again reads nothing.
void look_up_entry(WORD entry, char* host_name, char* label, char* known);

// Draws what this pass changed: the list, the buttons, the size and name rows.
void drawing_phase(Selector& s);
// Takes this pass's key and the pointer, and acts on them.
void input_phase(Selector& s);
// While the user does nothing: the entries a key would show next are read,
// one a step, so that moving onto them reads nothing more.
void read_ahead_phase(Selector& s);

}  // namespace selector
