// The file selector: its window opened over the caller's screen, the passes
// of input and drawing until a file is picked or the dialog is cancelled, and
// the caller's screen back.
#include "dialogs/selector.h"

#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "dialogs/rom_cache.h"
#include "dialogs/selector_state.h"
#include "platform/runtime.h"
#include "system/dirlist.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

STRING Path = "C:\\*.*";  // Default_Path
STRING File_Path = "";
STRING File_Name = "";

namespace selector {

BYTE list_has_focus(const Selector& s) { return s.P == kFocusList; }

void clear_box(const Selector& s, const Box& box) {
    DOS_Bar(s.X + box.left, s.Y + box.top, s.X + box.right, s.Y + box.bottom, ' ');
}

BYTE in_list_zone(BYTE L, BYTE H) {
    const Box& list = kLayout.list;
    return L >= list.left && L <= list.right && H >= list.top && H <= list.bottom;
}

BYTE control_at(BYTE L, BYTE H) {
    for (BYTE i = 0; i < 9; ++i) {
        const Button& b = kButtons[i];
        if (H == b.row && L >= b.col && L < b.col + Str_Len(b.label)) return i;
    }
    if (in_list_zone(L, H) && Dir_List_Num > 0) return kFocusList;
    return 0xFF;
}

void ask_for_size(Selector& s) {
    if (s.T4 < kCloseOk) s.T4 = 1;
}

void entry_path(char* path, const char* name) {
    Str_Get_Path(path, File_Path);
    Str_Add(path, {"\\", name});
}

namespace {

BYTE is_dot_entry(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// The end of the host-name row for a file: its size and type ("10K 26P2", "?"
// for an image nobody can place), empty for a directory or a file that cannot
// be read. Only this one file is read, once for as long as the list gives it
// the same size and time, and only once the keys typed ahead are taken: while
// they still move the cursor on, the row shows the name alone.
void entry_type(WORD entry, const char* path, char* label, char* known) {
    label[0] = 0;
    known[0] = 0;
    if (Get_Dir_List_Attr(entry) & Attr_Directory) return;
    if (Dir_List_Found > Dir_List_Num) return;  // the row tells of the cut list instead
    if (platform::pc().keyboard.available()) return;
    Entry_Row_Text(label, known, path, entry);
}

}  // namespace

void look_up_entry(WORD entry, char* host_name, char* label, char* known) {
    STRING name;
    Get_Dir_List_Name(name, entry);
    label[0] = 0;
    known[0] = 0;
    if (is_dot_entry(name)) {
        Str_Copy(host_name, name);
        return;
    }
    STRING path;
    entry_path(path, name);
    Entry_Host_Name(host_name, path, entry);
    // Gone since the list was read: its DOS name is all there is.
    if (Error != 0 || host_name[0] == 0) Str_Copy(host_name, name);
    entry_type(entry, path, label, known);
}

void blank_marks(const Selector& s, WORD row) {
    const BYTE y = static_cast<BYTE>(s.Y + kLayout.list.top + row);
    DOS_Set_Char(s.X + kLayout.list.left, y, ' ');
    DOS_Set_Char(s.X + kLayout.list.right, y, ' ');
}

}  // namespace selector

namespace {

using namespace selector;

void open_window(Selector& s, const char* title, BYTE shadow) {
    const Layout& at = kLayout;
    DOS_Ink = 15;
    DOS_Paper = 1;
    DOS_Window(s.X + at.window.left, s.Y + at.window.top, s.X + at.window.right, s.Y + at.window.bottom, 15, 1, shadow);
    DOS_Set_Curs(static_cast<BYTE>(s.X + at.title_centre - Str_Len(title) / 2), s.Y + at.window.top);
    DOS_Print({title});
    DOS_Ink = 11;
    DOS_Set_Curs(s.X + at.size_label, s.Y + at.size.top);
    DOS_Print({"File Size"});
    DOS_Set_Curs(s.X + at.free_label, s.Y + at.free.top);
    DOS_Print({"Disk Free"});
    DOS_Set_Char(s.X + at.arrows, s.Y + at.list.top, 0x1E);
    DOS_Set_Char(s.X + at.arrows, s.Y + at.list.bottom, 0x1F);
    DOS_Ink = 15;
    DOS_Paper = 0;
    for (const Box* field : {&at.list, &at.path, &at.size, &at.free}) clear_box(s, *field);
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
    // A drive may lead elsewhere since the last opening: nothing seen then is kept.
    Entry_Cache_Clear();
    Str_Copy(File_Path, Path);
    Str_Copy(s.S3, File_Path);

    do {
        input_phase(s);
        drawing_phase(s);
        read_ahead_phase(s);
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
    Str_Copy(Path, Default_Path);
    File_Path[0] = 0;
    File_Name[0] = 0;
}
