#include "dialogs/editor.h"

#include "console/input.h"
#include "console/screen.h"
#include "system/errors.h"
#include "system/strings.h"

namespace {

// One call's editing state, under the names of the editor's arguments.
struct Editor {
    BYTE X1 = 0;   // the field's first cell
    BYTE Y1 = 0;
    BYTE N1 = 0;   // at most this many characters
    BYTE F1 = 0;   // the field's width in cells
    STRING S1 = "";  // the working copy: a STRING can never hold more than 80 characters
    BYTE L1 = 0;   // its length
    BYTE C1 = 0;   // the cursor's cell in the field
    BYTE ST = 1;   // position in S1 of the character in the field's first cell
};

// Characters before the cursor.
BYTE before_cursor(const Editor& e) { return static_cast<BYTE>(e.C1 + e.ST - 1); }

// Codes 20h to 9Fh and the section sign 15h can be typed; A0h and above cannot.
bool Typeable(BYTE ch) { return (ch >= 0x20 && ch <= 0x9F) || ch == 0x15; }

// Scrolls a cursor that has run past the field's last cell back onto it, and
// draws what of the text the field shows.
void show(Editor& e) {
    if (e.C1 >= e.F1) {
        e.C1 = static_cast<BYTE>(e.F1 - 1);
        ++e.ST;
    }
    const int in_view = e.L1 - e.ST + 1;
    const BYTE shown = static_cast<BYTE>(in_view < e.F1 - 1 ? in_view : e.F1 - 1);
    STRING view;
    Str_Med(view, e.S1, e.ST, shown);
    Str_Complement_Right(view, e.F1, ' ');
    DOS_Set_Curs(e.X1, e.Y1);
    DOS_Print({view, nullptr});
    DOS_Set_Curs(static_cast<BYTE>(e.X1 + e.C1), e.Y1);
}

void go_left(Editor& e) {
    if (e.C1 > 0) {
        --e.C1;
    } else if (e.ST > 1) {
        --e.ST;
    }
}

void go_end(Editor& e) {
    if (e.L1 < e.F1) {
        e.C1 = e.L1;
        e.ST = 1;
    } else {
        e.ST = static_cast<BYTE>(e.L1 - e.F1 + 2);
        e.C1 = static_cast<BYTE>(e.F1 - 1);
    }
}

void clear_all(Editor& e) {
    e.S1[0] = 0;
    e.L1 = 0;
    e.C1 = 0;
    e.ST = 1;
}

void delete_at_cursor(Editor& e) {
    if (before_cursor(e) < e.L1) {
        Str_Cut_Med(e.S1, static_cast<BYTE>(before_cursor(e) + 1), 1);
        --e.L1;
    }
}

void delete_before_cursor(Editor& e) {
    const BYTE at = before_cursor(e);
    if (at == 0) return;
    Str_Cut_Med(e.S1, at, 1);
    --e.L1;
    go_left(e);
}

void insert(Editor& e, BYTE ch) {
    if (e.L1 >= e.N1) return;
    const BYTE at = before_cursor(e);
    const char typed[2] = {static_cast<char>(ch), 0};
    STRING head;
    STRING tail;
    Str_Left(head, e.S1, at);
    Str_Right(tail, e.S1, static_cast<BYTE>(e.L1 - at));
    Str_Copy(e.S1, head);
    Str_Add(e.S1, {typed, tail, nullptr});
    ++e.L1;
    ++e.C1;
}

enum class Outcome { Editing, Accepted, Cancelled };

// One key read into Key and RawKey. The cursor keys count only without a
// character, so that the keypad's digits with Num Lock on are typed.
Outcome take_key(Editor& e) {
    if (RawKey == Scan_Left && Key == 0) {
        go_left(e);
    } else if (RawKey == Scan_Right && Key == 0) {
        if (before_cursor(e) < e.L1) ++e.C1;
    } else if (RawKey == Scan_Home && Key == 0) {
        e.C1 = 0;
        e.ST = 1;
    } else if (RawKey == Scan_End && Key == 0) {
        go_end(e);
    } else if (RawKey == Scan_F1) {
        clear_all(e);
    } else if (RawKey == Scan_Esc) {
        return Outcome::Cancelled;
    } else if (RawKey == Scan_Del && Key == 0) {
        delete_at_cursor(e);
    } else if (RawKey == Scan_Backspace) {
        // Ctrl+Backspace (7Fh) deletes too and inserts nothing.
        delete_before_cursor(e);
    } else if (Typeable(Key)) {
        insert(e, Key);
    } else if (Key == 0x0D) {
        return Outcome::Accepted;
    }
    return Outcome::Editing;
}

}  // namespace

void DOS_Edit(char* S0, BYTE X1, BYTE Y1, BYTE N1, BYTE F1) {
    Editor e;
    e.X1 = X1;
    e.Y1 = Y1;
    e.N1 = N1 > 80 ? 80 : N1;
    e.F1 = F1;

    DOS_Mouse_Off();
    Str_Copy(e.S1, S0);
    e.L1 = Str_Len(e.S1);
    DOS_Curs_On();

    Outcome outcome = Outcome::Editing;
    while (outcome == Outcome::Editing) {
        show(e);
        Clear_Key();
        Wait_Key();
        outcome = take_key(e);
    }
    if (outcome == Outcome::Accepted) {
        Error = 0;
        Str_Copy(S0, e.S1);
    } else {
        Error = Error_Cancelled;
    }
    DOS_Mouse_On();
}
