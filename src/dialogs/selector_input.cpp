// The file selector's input phase: the key and the pointer of one pass.
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editor.h"
#include "dialogs/emulator.h"
#include "dialogs/selector.h"
#include "dialogs/selector_state.h"
#include "system/dirlist.h"
#include "system/files.h"
#include "system/strings.h"

namespace selector {

namespace {

// The list's first row: from 0 up to where the last entry fills its last row.
WORD last_top() { return Dir_List_Num > kListRows ? static_cast<WORD>(Dir_List_Num - kListRows) : 0; }

// The entry under the pointer's row in the list, counted from the top one shown.
int row_under(const Selector& s) { return s.H - kLayout.list.top; }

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

// Where the pointer is, relative to the dialog (0, 0 off it), and the focus
// following it onto the control under it. True when it is over the dialog.
bool follow_pointer(Selector& s) {
    s.T6 = 0;
    const Box& window = kLayout.window;
    const bool over_dialog = MX >= s.X + window.left && MX <= s.X + window.right && MY >= s.Y + window.top &&
                             MY <= s.Y + window.bottom;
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
    return over_dialog;
}

// The left button pressed on a control (or an entry) and released on the
// same one is a click: Enter on it.
void click_step(Selector& s) {
    if (MB == 1) {
        if (s.T6 == 0) {
            s.T5 = 1;
        } else if (s.T5 == 0 && s.T7 == kNoPress) {
            s.T7 = s.P;
            // The entry under the pointer: a terminal may report a move and a
            // press together, before the list step has put the cursor there.
            s.T8 = (s.T7 == kFocusList) ? static_cast<WORD>(s.LL + row_under(s)) : static_cast<WORD>(s.LL + s.B);
            if (s.T7 == kFocusList && row_under(s) > static_cast<int>(Dir_List_Num) - s.LL - 1) {
                s.T7 = kNoPress;
                s.T5 = 1;
            }
            if (s.T7 == kFocusList) s.N = 1;
        }
    }
    if (MB == 0 && s.T7 != kNoPress) {
        if (s.T7 == kFocusList) s.N = 1;
        if (s.T6 == 1 && s.T7 == s.P && (s.T7 != kFocusList || s.LL + row_under(s) == s.T8)) {
            Key = 13;
            RawKey = 0;
        }
        s.T7 = kNoPress;
    }
}

// A button held on a scroll arrow: the left one moves the cursor, repeating
// every kRepeatPasses passes; another pages once per press.
void arrow_step(Selector& s) {
    const BYTE at_up = s.L == kLayout.arrows && s.H == kLayout.list.top;
    const BYTE at_down = s.L == kLayout.arrows && s.H == kLayout.list.bottom;
    if (MB == 0 || (!at_up && !at_down)) return;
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

void mouse_step(Selector& s) {
    DOS_Get_Mouse();
    if (MB == 0) s.T5 = 0;
    const bool over_dialog = follow_pointer(s);
    // After the focus that follows the pointer, so that a notch over a
    // button still gives the list the focus for this pass.
    if (over_dialog && MW != 0) wheel_step(s);
    click_step(s);
    arrow_step(s);
}

void list_step(Selector& s) {
    s.T3 = static_cast<BYTE>(s.B);
    if (RawKey == Scan_Down && s.LL + s.B + 1 < Dir_List_Num) {
        ++s.B;
        ask_for_size(s);
        if (s.B == kListRows) {
            s.B = kListRows - 1;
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
    if (in_list_zone(s.L, s.H)) s.B = static_cast<WORD>(row_under(s));
    if (s.LL + s.B >= Dir_List_Num) s.B = static_cast<WORD>(Dir_List_Num - s.LL - 1);
    const BYTE row = static_cast<BYTE>(s.Y + kLayout.list.top + s.B);
    DOS_Set_Char(s.X + kLayout.list.left, row, 0x10);
    DOS_Set_Char(s.X + kLayout.list.right, row, 0x11);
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

}  // namespace

void cancel(Selector& s) {
    File_Path[0] = 0;
    File_Name[0] = 0;
    s.T4 = kCloseCancel;
}

namespace {

void enter_key(Selector& s) {
    switch (s.P) {
    case kFocusPath:
        Str_Copy(s.S3, File_Path);
        DOS_Ink = 15;
        DOS_Edit(s.S3, s.X + kLayout.path.left + 1, s.Y + kLayout.path.top, 80, kLayout.path_edited);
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

// T: the file under the list's cursor in the emulator, and back to the
// dialog as it was; a directory is not tried.
void try_key(Selector& s) {
    Clear_Key();
    if (!list_has_focus(s) || Dir_List_Num == 0) return;
    const WORD entry = static_cast<WORD>(s.LL + s.B);
    if (Get_Dir_List_Attr(entry) & Attr_Directory) return;
    STRING name;
    Get_Dir_List_Name(name, entry);
    char file[File_Path_Size] = "";
    STRING directory;
    Str_Get_Path(directory, File_Path);
    Str_Add_Limit(file, File_Path_Size - 1, {directory, "\\", name, nullptr});
    Try_On_Screen(file);
}

// A page keeps one entry of the window it leaves in sight.
void page_keys(Selector& s) {
    constexpr WORD kPage = kListRows - 1;
    if (Dir_List_Num <= kListRows) return;
    if (RawKey == Scan_PgUp && s.LL > 0) {
        s.LL = (s.LL >= kListRows) ? static_cast<WORD>(s.LL - kPage) : 0;
        s.N = 1;
        Clear_Key();
    } else if (RawKey == Scan_PgDn && s.LL + kListRows < Dir_List_Num) {
        const WORD next = static_cast<WORD>(s.LL + kPage);
        s.LL = next < last_top() ? next : last_top();
        s.N = 1;
        Clear_Key();
    }
}

}  // namespace

void input_phase(Selector& s) {
    if (s.TT > 0) --s.TT;
    Get_Key();
    if (MS == 1) mouse_step(s);
    if (list_has_focus(s)) list_step(s);
    if (Key == 9) tab_key(s);
    if (Key == 0 && RawKey == Scan_Tab) back_tab_key(s);
    if (Key == 'T' || Key == 't') try_key(s);
    shortcut_keys(s);
    if (Key == 13) enter_key(s);
    page_keys(s);
}

}  // namespace selector
