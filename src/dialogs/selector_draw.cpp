// The file selector's drawing phase: what a pass changed goes onto the screen.
#include <cctype>
#include <cstring>

#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "dialogs/selector.h"
#include "dialogs/selector_state.h"
#include "rom/cart_types.h"
#include "system/dirlist.h"
#include "system/drives.h"
#include "system/files.h"
#include "system/strings.h"

namespace selector {

namespace {

// Text right-aligned so that its last character stands at column `last`.
void print_right_aligned(const char* text, BYTE last, BYTE row) {
    DOS_Set_Curs(static_cast<BYTE>(last + 1 - Str_Len(text)), row);
    DOS_Print({text});
}

// The row under the size field: aliases such as ASTERO~1 and ASTERO~2 differ
// only in their size, so the entry's host name is shown beside them.
constexpr BYTE kHostNameCells = kLayout.host_name.right - kLayout.host_name.left + 1;

// Drawn in the colours of the "File Size" label; the colours in use stay.
// While the list holds fewer entries than the directory has, the row says
// so in place of any name: the rest cannot be picked from the list.
void print_host_name(Selector& s, const char* text) {
    STRING cut;
    if (Dir_List_Found > Dir_List_Num) {
        const std::string listed = rom::grouped(Dir_List_Num);
        const std::string found = rom::grouped(Dir_List_Found);
        Str_Copy(cut, "");
        Str_Add(cut, {listed.c_str(), " of ", found.c_str(), " listed: narrow the mask"});
        text = cut;
    }
    // The window's blank row stays as the window drew it until a name is shown.
    if (text[0] == 0 && s.HN == 0) return;
    s.HN = text[0] != 0 ? 1 : 0;
    const BYTE ink = DOS_Ink;
    const BYTE paper = DOS_Paper;
    DOS_Ink = 11;
    DOS_Paper = 1;
    clear_box(s, kLayout.host_name);
    DOS_Set_Curs(s.X + kLayout.host_name.left, s.Y + kLayout.host_name.top);
    DOS_Print_Name({text});
    DOS_Ink = ink;
    DOS_Paper = paper;
}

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
            s.RA = 0xFFFF;  // a new list: its entries are read ahead afresh
            STRING number;
            Num32_To_String(number, s.III);
            DOS_Ink = 15;
            clear_box(s, kLayout.free);
            print_right_aligned(number, s.X + kLayout.free.right, s.Y + kLayout.free.top);
            s.LL = 0;
        }
    }
    s.N = 1;
    print_host_name(s, "");
    STRING shown;
    Str_Left(shown, File_Path, kLayout.path_shown);
    DOS_Ink = 15;
    clear_box(s, kLayout.path);
    DOS_Set_Curs(s.X + kLayout.path.left + 1, s.Y + kLayout.path.top);
    DOS_Print_Name({shown});
    DOS_Mouse_On();
}

void redraw_list(Selector& s) {
    DOS_Mouse_Off();
    DOS_Ink = 15;
    DOS_Paper = 0;
    clear_box(s, kLayout.list);
    for (WORD i = 0; i < kListRows; ++i) {
        const WORD entry = static_cast<WORD>(s.LL + i);
        if (entry >= Dir_List_Num) break;
        STRING name;
        Get_Dir_List_Name(name, entry);
        DOS_Ink = (Get_Dir_List_Attr(entry) & Attr_Directory) ? 4 : 15;
        DOS_Set_Curs(s.X + kLayout.list_names, static_cast<BYTE>(s.Y + kLayout.list.top + i));
        if (s.T7 == kFocusList && entry == s.T8) {
            DOS_Paper = 2;
            Str_Complement_Right(name, kLayout.pressed_width, ' ');
        }
        DOS_Print_Name({name});
        DOS_Paper = 0;
    }
    DOS_Mouse_On();
    s.N = 0;
    if (list_has_focus(s)) ask_for_size(s);
}

// Letters and digits: what a name says, its extension left out.
BYTE said_by(const char* name, BYTE with_extension) {
    const char* dot = with_extension ? nullptr : std::strrchr(name, '.');
    BYTE count = 0;
    for (const char* c = name; *c != 0 && c != dot; ++c) count += std::isalnum(static_cast<unsigned char>(*c)) ? 1 : 0;
    return count;
}

void show_host_name(Selector& s, WORD entry) {
    STRING host_name;
    STRING label;
    STRING known;
    look_up_entry(entry, host_name, label, known);
    // PITFALL.BIN says less than "Pitfall! (1982) (Activision)": the name the
    // reference's database gives the image stands in its place.
    if (known[0] != 0 && said_by(host_name, 0) < said_by(known, 1)) Str_Copy(host_name, known);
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
    clear_box(s, kLayout.size);
    print_right_aligned(text, s.X + kLayout.size.right, s.Y + kLayout.size.top);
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

}  // namespace

void drawing_phase(Selector& s) {
    if (s.N == 2) reload_directory(s);
    if (s.N == 1) redraw_list(s);
    if (list_has_focus(s) && Dir_List_Num == 0) {
        s.P = kFocusPath;
        s.C = 1;
    }
    if (s.C == 1 && !list_has_focus(s)) {
        clear_box(s, kLayout.size);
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

}  // namespace selector
