#include "dialogs/selector.h"

#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "dialogs/editor.h"
#include "dialogs/romfile.h"
#include "platform/runtime.h"
#include "system/dirlist.h"
#include "system/drives.h"
#include "system/files.h"
#include "system/strings.h"

STRING Path = "C:\\*.*";
STRING File_Path = "";
STRING File_Name = "";

namespace {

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
constexpr Button kButtons[9] = {
    {"  Path  ", 3, 13, 5, 2},     {"  Disk A  ", 22, 2, 2, 7}, {"  Disk B  ", 35, 2, 2, 7},
    {"  Disk C  ", 22, 5, 6, 7},   {"  Disk D  ", 35, 5, 6, 7}, {"  Disk E  ", 22, 8, 6, 7},
    {"  Disk F  ", 35, 8, 6, 7},   {"    Ok    ", 22, 11, 4, 4}, {"   Quit   ", 35, 11, 4, 3},
};

// One call's dialog state, under the names the rest of the system knows it by.
struct Selector {
    BYTE X = 0;
    BYTE Y = 0;
    BYTE P = kFocusQuit;  // focus: 0 Path, 1..6 Disk A..F, 7 Ok, 8 Quit, 9 the list
    WORD LL = 0;          // entry in the first list row
    WORD B = 0;           // cursor row in the list window, 0..9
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
};

BYTE list_has_focus(const Selector& s) { return s.P == kFocusList; }

BYTE in_list_zone(BYTE L, BYTE H) { return L >= 3 && L <= 17 && H >= 2 && H <= 11; }

// The control under (L, H), or 0xFF for none; the list counts only with entries.
BYTE control_at(BYTE L, BYTE H) {
    for (BYTE i = 0; i < 9; ++i) {
        const Button& b = kButtons[i];
        if (H == b.row && L >= b.col && L < b.col + Str_Len(b.label)) return i;
    }
    if (in_list_zone(L, H) && Dir_List_Num > 0) return kFocusList;
    return 0xFF;
}

// Text right-aligned so that its last character stands at column `last`.
void print_right_aligned(const char* text, BYTE last, BYTE row) {
    DOS_Set_Curs(static_cast<BYTE>(last + 1 - Str_Len(text)), row);
    DOS_Print({text});
}

// The size field is refreshed at the next drawing. The pass that closes the
// dialog keeps its outcome: the pointer may have moved the cursor in that
// same pass, and a size request would keep the dialog open with the picked
// directory already cut off.
void ask_for_size(Selector& s) {
    if (s.T4 < kCloseOk) s.T4 = 1;
}

void blank_marks(const Selector& s, WORD row) {
    DOS_Set_Char(s.X + 3, static_cast<BYTE>(s.Y + 2 + row), ' ');
    DOS_Set_Char(s.X + 17, static_cast<BYTE>(s.Y + 2 + row), ' ');
}

// The row under the size field: aliases such as ASTERO~1 and ASTERO~2 differ
// only in their size, so the entry's host name is shown beside them.
constexpr BYTE kHostNameCells = 45;

// Drawn in the colours of the "File Size" label; the colours in use stay.
// While the list holds fewer entries than the directory has, the row says
// so in place of any name: the rest cannot be picked from the list.
void print_host_name(Selector& s, const char* text) {
    STRING cut;
    if (Dir_List_Found > Dir_List_Num) {
        STRING listed;
        STRING found;
        Num32_To_Grouped_String(listed, Dir_List_Num);
        Num32_To_Grouped_String(found, Dir_List_Found);
        Str_Copy(cut, "");
        Str_Add(cut, {listed, " of ", found, " listed: narrow the mask"});
        text = cut;
    }
    // The window's blank row stays as the window drew it until a name is shown.
    if (text[0] == 0 && s.HN == 0) return;
    s.HN = text[0] != 0 ? 1 : 0;
    const BYTE ink = DOS_Ink;
    const BYTE paper = DOS_Paper;
    DOS_Ink = 11;
    DOS_Paper = 1;
    DOS_Bar(s.X + 3, s.Y + 16, s.X + 3 + kHostNameCells - 1, s.Y + 16, ' ');
    DOS_Set_Curs(s.X + 3, s.Y + 16);
    DOS_Print({text});
    DOS_Ink = ink;
    DOS_Paper = paper;
}

// ---- Drawing phase ----------------------------------------------------------

void reload_directory(Selector& s) {
    DOS_Mouse_Off();
    BYTE drive;
    if (Str_Len(s.S3) >= 2 && s.S3[1] == ':') {
        BYTE letter = static_cast<BYTE>(s.S3[0]);
        if (letter >= 'a' && letter <= 'z') letter = static_cast<BYTE>(letter - 32);
        drive = static_cast<BYTE>(letter - 'A' + 1);
    } else {
        drive = Get_Disk();
    }
    if (Check_Disk(drive) != 0) {
        s.III = Disk_Free_Mem(drive);
        if (Str_Len(s.S3) == 2 && s.S3[1] == ':') Str_Add(s.S3, {"\\"});
        STRING directory;
        Str_Get_Path(directory, s.S3);
        if (Str_Len(directory) == 2 && directory[1] == ':') Str_Add(directory, {"\\"});
        // A candidate without a backslash has an empty directory part, which
        // names no directory, so it is turned down here.
        if (Check_File(directory) != 0 && Error == 0) {
            Str_Copy(File_Path, s.S3);
            Kill_Dir_List();
            Load_Dir_List(File_Path);
            Org_Dir_List();
            STRING number;
            Num32_To_String(number, s.III);
            DOS_Ink = 15;
            DOS_Bar(s.X + 35, s.Y + 15, s.X + 44, s.Y + 15, ' ');
            print_right_aligned(number, s.X + 44, s.Y + 15);
            s.LL = 0;
        }
    }
    s.N = 1;
    print_host_name(s, "");
    STRING shown;
    Str_Left(shown, File_Path, 30);
    DOS_Ink = 15;
    DOS_Bar(s.X + 13, s.Y + 13, s.X + 44, s.Y + 13, ' ');
    DOS_Set_Curs(s.X + 14, s.Y + 13);
    DOS_Print({shown});
    DOS_Mouse_On();
}

void redraw_list(Selector& s) {
    DOS_Mouse_Off();
    DOS_Ink = 15;
    DOS_Paper = 0;
    DOS_Bar(s.X + 3, s.Y + 2, s.X + 17, s.Y + 11, ' ');
    for (WORD i = 0; i < 10; ++i) {
        const WORD entry = static_cast<WORD>(s.LL + i);
        if (entry >= Dir_List_Num) break;
        STRING name;
        Get_Dir_List_Name(name, entry);
        DOS_Ink = (Get_Dir_List_Attr(entry) & Attr_Directory) ? 4 : 15;
        DOS_Set_Curs(s.X + 4, static_cast<BYTE>(s.Y + 2 + i));
        if (s.T7 == kFocusList && entry == s.T8) {
            DOS_Paper = 2;
            Str_Complement_Right(name, 13, ' ');
        }
        DOS_Print({name});
        DOS_Paper = 0;
    }
    DOS_Mouse_On();
    s.N = 0;
    if (list_has_focus(s)) ask_for_size(s);
}

BYTE is_dot_entry(const char* name) {
    return (name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0);
}

// The end of the host-name row for a file: its size and type ("10K 26P2", "?"
// for an image nobody can place), empty for a directory or a file that cannot
// be read. Only this one file is read, and only once the keys typed ahead are
// taken: while they still move the cursor on, the row shows the name alone.
void entry_type(WORD entry, const char* path, const char* host_name, char* label) {
    label[0] = 0;
    if (Get_Dir_List_Attr(entry) & Attr_Directory) return;
    if (Dir_List_Found > Dir_List_Num) return;  // the row tells of the cut list instead
    if (platform::pc().keyboard.available()) return;
    rom::Verdict verdict;
    if (Rom_Identify_File(path, host_name, verdict) == 0) return;
    Rom_Size_And_Type(label, verdict);
}

void show_host_name(Selector& s, WORD entry) {
    STRING name;
    Get_Dir_List_Name(name, entry);
    STRING host_name;
    STRING label = "";
    if (is_dot_entry(name)) {
        Str_Copy(host_name, name);
    } else {
        STRING directory;
        Str_Get_Path(directory, File_Path);
        STRING path;
        Str_Copy(path, directory);
        Str_Add(path, {"\\", name});
        Get_Long_Name(host_name, path);
        // Gone since the list was read: its DOS name is all there is.
        if (Error != 0 || host_name[0] == 0) Str_Copy(host_name, name);
        entry_type(entry, path, host_name, label);
    }
    // The name is cut with ".." to leave the label its cells and one blank.
    const BYTE room = label[0] == 0 ? kHostNameCells : static_cast<BYTE>(kHostNameCells - Str_Len(label) - 1);
    if (Str_Len(host_name) > room) {
        host_name[room - 2] = 0;
        Str_Add(host_name, {".."});
    }
    if (label[0] != 0) {
        Str_Complement_Right(host_name, static_cast<BYTE>(kHostNameCells - Str_Len(label)), ' ');
        Str_Add(host_name, {label});
    }
    print_host_name(s, host_name);
}

void show_size(Selector& s) {
    const WORD entry = static_cast<WORD>(s.LL + s.B);
    if (entry >= Dir_List_Num) return;
    show_host_name(s, entry);
    STRING text;
    if (Get_Dir_List_Attr(entry) & Attr_Directory) {
        Str_Copy(text, "Directory");
    } else {
        s.III = Get_Dir_List_Length(entry);
        Num32_To_String(text, s.III);
    }
    DOS_Ink = 15;
    DOS_Bar(s.X + 13, s.Y + 15, s.X + 22, s.Y + 15, ' ');
    print_right_aligned(text, s.X + 22, s.Y + 15);
}

void draw_buttons(Selector& s) {
    DOS_Mouse_Off();
    for (BYTE i = 0; i < 9; ++i) {
        const Button& b = kButtons[i];
        DOS_Draw_Button_Shape(b.label, s.X + b.col, s.Y + b.row, 15, b.paper, s.P == i ? 1 : 0, 2, b.hotkey_pos,
                              14, 1, 0, 0, 15);
    }
    s.C = 0;
    DOS_Mouse_On();
}

void drawing_phase(Selector& s) {
    if (s.N == 2) reload_directory(s);
    if (s.N == 1) redraw_list(s);
    if (list_has_focus(s) && Dir_List_Num == 0) {
        s.P = kFocusPath;
        s.C = 1;
    }
    if (s.C == 1 && !list_has_focus(s)) {
        DOS_Bar(s.X + 13, s.Y + 15, s.X + 22, s.Y + 15, ' ');
        print_host_name(s, "");
        blank_marks(s, s.B);
    }
    if (list_has_focus(s) && s.B != s.T3) {
        blank_marks(s, s.T3);
        ask_for_size(s);
    }
    if (s.T4 == 1) {
        s.T4 = 0;
        show_size(s);
    }
    if (s.C == 1) draw_buttons(s);
}

// ---- Input phase ------------------------------------------------------------

// The list's first row: from 0 up to where the last entry fills its last row.
WORD last_top() { return Dir_List_Num > 10 ? static_cast<WORD>(Dir_List_Num - 10) : 0; }

void show_from(Selector& s, WORD top) {
    if (top == s.LL) return;
    s.LL = top;
    s.N = 1;
}

void focus_list(Selector& s) {
    if (list_has_focus(s) || Dir_List_Num == 0) return;
    s.P = kFocusList;
    s.C = 1;
    ask_for_size(s);
}

// The wheel over the dialog scrolls the list window within its ends, as
// paging does, and gives the list the focus.
void wheel_step(Selector& s) {
    if (Dir_List_Num == 0) return;
    focus_list(s);
    int top = s.LL + kWheelEntries * MW;
    if (top < 0) top = 0;
    if (top > last_top()) top = last_top();
    show_from(s, static_cast<WORD>(top));
}

void mouse_step(Selector& s) {
    DOS_Get_Mouse();
    s.T6 = 0;
    if (MB == 0) s.T5 = 0;
    const bool over_dialog = MX >= s.X && MX <= s.X + Z && MY >= s.Y && MY <= s.Y + 17;
    s.L = over_dialog ? static_cast<BYTE>(MX - s.X) : 0;
    s.H = over_dialog ? static_cast<BYTE>(MY - s.Y) : 0;

    const BYTE under = control_at(s.L, s.H);
    if (under != 0xFF) {
        s.T6 = 1;
        if (s.P != under) {
            s.P = under;
            s.C = 1;
            if (under == kFocusList) ask_for_size(s);
        }
    }

    // After the focus that follows the pointer, so that a notch over a
    // button still gives the list the focus for this pass.
    if (over_dialog && MW != 0) wheel_step(s);

    if (MB == 1) {
        if (s.T6 == 0) {
            s.T5 = 1;
        } else if (s.T5 == 0 && s.T7 == kNoPress) {
            s.T7 = s.P;
            // The entry under the pointer: a terminal may report a move and a
            // press together, before the list step has put the cursor there.
            s.T8 = (s.T7 == kFocusList) ? static_cast<WORD>(s.LL + s.H - 2) : static_cast<WORD>(s.LL + s.B);
            if (s.T7 == kFocusList && s.H - 2 > static_cast<int>(Dir_List_Num) - s.LL - 1) {
                s.T7 = kNoPress;
                s.T5 = 1;
            }
            if (s.T7 == kFocusList) s.N = 1;
        }
    }

    if (MB == 0 && s.T7 != kNoPress) {
        if (s.T7 == kFocusList) s.N = 1;
        if (s.T6 == 1 && s.T7 == s.P && (s.T7 != kFocusList || s.LL + s.H - 2 == s.T8)) {
            Key = 13;
            RawKey = 0;
        }
        s.T7 = kNoPress;
    }

    const BYTE at_up = s.L == 19 && s.H == 2;
    const BYTE at_down = s.L == 19 && s.H == 11;
    if (MB != 0 && (at_up || at_down)) {
        if (MB > 1) {
            if (s.T5 == 0) {
                s.T5 = 1;
                Key = 0;
                RawKey = at_up ? Scan_PgUp : Scan_PgDn;
            }
        } else if (s.TT == 0) {
            s.TT = kRepeatPasses;
            Key = 0;
            RawKey = at_up ? Scan_Up : Scan_Down;
            if (!list_has_focus(s) && Dir_List_Num > 0) {
                s.P = kFocusList;
                s.C = 1;
                ask_for_size(s);
            }
        }
    }
}

void list_step(Selector& s) {
    s.T3 = static_cast<BYTE>(s.B);
    if (RawKey == Scan_Down && s.LL + s.B + 1 < Dir_List_Num) {
        ++s.B;
        ask_for_size(s);
        if (s.B == 10) {
            s.B = 9;
            ++s.LL;
            s.N = 1;
        }
    }
    if (RawKey == Scan_Up && s.LL + s.B > 0) {
        ask_for_size(s);
        if (s.B == 0) {
            --s.LL;
            s.N = 1;
        } else {
            --s.B;
        }
    }
    // Home and End by the scan code alone, as the arrows: the keypad's 7 and
    // 1 go there too.
    if (RawKey == Scan_Home) {
        show_from(s, 0);
        s.B = 0;
        ask_for_size(s);
    }
    if (RawKey == Scan_End && Dir_List_Num > 0) {
        show_from(s, last_top());
        s.B = static_cast<WORD>(Dir_List_Num - 1 - s.LL);
        ask_for_size(s);
    }
    if (in_list_zone(s.L, s.H)) s.B = static_cast<WORD>(s.H - 2);
    if (s.LL + s.B >= Dir_List_Num) s.B = static_cast<WORD>(Dir_List_Num - s.LL - 1);
    DOS_Set_Char(s.X + 3, static_cast<BYTE>(s.Y + 2 + s.B), 0x10);
    DOS_Set_Char(s.X + 17, static_cast<BYTE>(s.Y + 2 + s.B), 0x11);
}

void tab_key(Selector& s) {
    s.P = (s.P >= kFocusList) ? kFocusPath : static_cast<BYTE>(s.P + 1);
    s.C = 1;
    if (s.P == kFocusList) {
        s.B = 0;
        ask_for_size(s);
    }
    Clear_Key();
}

// Shift+Tab: the order of Tab backwards. From Path it goes to the list, or
// past it to Quit while the list is empty, which could not keep the focus.
void back_tab_key(Selector& s) {
    if (s.P == kFocusPath) {
        s.P = Dir_List_Num > 0 ? kFocusList : kFocusQuit;
    } else {
        --s.P;
    }
    s.C = 1;
    if (s.P == kFocusList) {
        s.B = 0;
        ask_for_size(s);
    }
    Clear_Key();
}

void shortcut_keys(Selector& s) {
    BYTE target;
    switch (Key) {
    case 'Q': case 'q': case 27: target = kFocusQuit; break;
    case 'P': case 'p': target = kFocusPath; break;
    case 'O': case 'o': target = kFocusOk; break;
    case 'A': case 'a': target = 1; break;
    case 'B': case 'b': target = 2; break;
    case 'C': case 'c': target = 3; break;
    case 'D': case 'd': target = 4; break;
    case 'E': case 'e': target = 5; break;
    case 'F': case 'f': target = 6; break;
    default: return;
    }
    s.P = target;
    s.C = 1;
    Key = 13;
}

// Entering a directory from the list keeps the mask: C:\DIR\*.* and SUB give
// C:\DIR\SUB\*.*, and ".." gives C:\*.*.
void enter_directory(Selector& s, const char* name) {
    STRING D;
    STRING M;
    STRING piece = "";
    Str_Get_Path(D, File_Path);
    Str_Get_File_Name(M, File_Path);
    if (name[0] == '.' && name[1] == '.' && name[2] == 0) {
        Str_Get_Path(D, D);
    } else {
        Str_Copy(piece, name);
        Str_Add(piece, {"\\"});
    }
    // A directory whose path and mask would pass 80 characters is not entered:
    // the list stays on the directory it shows, which keeps every way out open.
    if (Str_Len(D) + 1 + Str_Len(piece) + Str_Len(M) > 80) return;
    s.N = 2;
    Str_Copy(s.S3, "");
    Str_Add(s.S3, {D, "\\", piece, M});
}

// Closes with File_Path cut to its directory and File_Name set to `name`.
void pick(Selector& s, const char* name) {
    Str_Get_Path(File_Path, File_Path);
    Str_Copy(File_Name, name);
    s.T4 = kCloseOk;
}

void cancel(Selector& s) {
    File_Path[0] = 0;
    File_Name[0] = 0;
    s.T4 = kCloseCancel;
}

void enter_key(Selector& s) {
    switch (s.P) {
    case kFocusPath:
        Str_Copy(s.S3, File_Path);
        DOS_Ink = 15;
        DOS_Edit(s.S3, s.X + 14, s.Y + 13, 80, 31);
        DOS_Curs_Off();
        s.N = 2;
        break;
    case kFocusOk: {
        STRING typed;
        Str_Get_File_Name(typed, File_Path);
        pick(s, typed);
        break;
    }
    case kFocusQuit: cancel(s); break;
    case kFocusList: {
        const WORD entry = static_cast<WORD>(s.LL + s.B);
        STRING name;
        Get_Dir_List_Name(name, entry);
        const BYTE attr = Get_Dir_List_Attr(entry);
        if (name[0] == '.' && name[1] == 0) break;
        if (attr & Attr_Directory) {
            enter_directory(s, name);
        } else {
            pick(s, name);
        }
        break;
    }
    default:  // Disk A to Disk F: the drive's root with the mask *.*
        Str_Copy(s.S3, "C:\\*.*");
        s.S3[0] = static_cast<char>('A' + s.P - 1);
        s.N = 2;
        break;
    }
    Clear_Key();
}

void page_keys(Selector& s) {
    if (Dir_List_Num <= 10) return;
    if (RawKey == Scan_PgUp && s.LL > 0) {
        s.LL = (s.LL >= 10) ? static_cast<WORD>(s.LL - 9) : 0;
        s.N = 1;
        Clear_Key();
    } else if (RawKey == Scan_PgDn && s.LL + 10 < Dir_List_Num) {
        const WORD next = static_cast<WORD>(s.LL + 9);
        s.LL = next < last_top() ? next : last_top();
        s.N = 1;
        Clear_Key();
    }
}

void input_phase(Selector& s) {
    if (s.TT > 0) --s.TT;
    Get_Key();
    if (MS == 1) mouse_step(s);
    if (list_has_focus(s)) list_step(s);
    if (Key == 9) tab_key(s);
    if (Key == 0 && RawKey == Scan_Tab) back_tab_key(s);
    shortcut_keys(s);
    if (Key == 13) enter_key(s);
    page_keys(s);
}

// ---- Opening and closing ----------------------------------------------------

void open_window(Selector& s, const char* title, BYTE shadow) {
    DOS_Ink = 15;
    DOS_Paper = 1;
    DOS_Window(s.X, s.Y, s.X + Z, s.Y + 17, 15, 1, shadow);
    DOS_Set_Curs(static_cast<BYTE>(s.X + 24 - Str_Len(title) / 2), s.Y);
    DOS_Print({title});
    DOS_Ink = 11;
    DOS_Set_Curs(s.X + 3, s.Y + 15);
    DOS_Print({"File Size"});
    DOS_Set_Curs(s.X + 25, s.Y + 15);
    DOS_Print({"Disk Free"});
    DOS_Set_Char(s.X + 19, s.Y + 2, 0x1E);
    DOS_Set_Char(s.X + 19, s.Y + 11, 0x1F);
    DOS_Ink = 15;
    DOS_Paper = 0;
    DOS_Bar(s.X + 3, s.Y + 2, s.X + 17, s.Y + 11, ' ');
    DOS_Bar(s.X + 13, s.Y + 13, s.X + 44, s.Y + 13, ' ');
    DOS_Bar(s.X + 13, s.Y + 15, s.X + 22, s.Y + 15, ' ');
    DOS_Bar(s.X + 35, s.Y + 15, s.X + 44, s.Y + 15, ' ');
}

}  // namespace

void DOS_Select_File(const char* S0, BYTE X, BYTE Y, BYTE S) {
    Selector s;
    s.X = X;
    s.Y = Y;
    DOS_Mouse_Off();
    // A title longer than the frame is outside the contract; it is cut to the
    // frame's width rather than let it run over the buffer.
    STRING title;
    Str_Left(title, S0, Z);
    DOS_Copy_Page(7, DOS_Get_Page());
    s.T1 = DOS_Ink;
    s.T2 = DOS_Paper;
    open_window(s, title, S);
    DOS_Mouse_On();
    Clear_Key();
    Str_Copy(File_Path, Path);
    Str_Copy(s.S3, File_Path);

    do {
        input_phase(s);
        drawing_phase(s);
        // A hangup or termination leaves nobody to answer: the dialog is
        // cancelled, so that the caller can quit and save the settings.
        if (platform::termination_requested()) cancel(s);
    } while (s.T4 != kCloseOk && s.T4 != kCloseCancel);

    DOS_Ink = s.T1;
    DOS_Paper = s.T2;
    DOS_Mouse_Off();
    DOS_Copy_Page(DOS_Get_Page(), 7);
    DOS_Mouse_On();
    Kill_Dir_List();
    Error = (s.T4 == kCloseCancel) ? Error_Cancelled : 0;
}

void Selector_Reset_State() {
    Str_Copy(Path, "C:\\*.*");
    File_Path[0] = 0;
    File_Name[0] = 0;
}
