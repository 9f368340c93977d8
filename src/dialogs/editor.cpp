#include "dialogs/editor.h"

#include "console/input.h"
#include "console/screen.h"
#include "system/errors.h"
#include "system/strings.h"

namespace {

// Codes 20h to 9Fh and the section sign 15h can be typed; A0h and above cannot.
bool Typeable(BYTE ch) { return (ch >= 0x20 && ch <= 0x9F) || ch == 0x15; }

}  // namespace

void DOS_Edit(char* S0, BYTE X1, BYTE Y1, BYTE N1, BYTE F1) {
    // The working copy is a STRING: it can never hold more than 80 characters.
    if (N1 > 80) N1 = 80;
    STRING S1;
    STRING S2;
    STRING S3;

    DOS_Mouse_Off();
    Str_Copy(S1, S0);
    BYTE L1 = Str_Len(S1);
    DOS_Curs_On();
    BYTE C1 = 0;
    BYTE ST = 1;

    for (;;) {
        if (C1 >= F1) {
            C1 = static_cast<BYTE>(F1 - 1);
            ++ST;
        }

        const int in_view = L1 - ST + 1;
        const BYTE shown = static_cast<BYTE>(in_view < F1 - 1 ? in_view : F1 - 1);
        Str_Med(S2, S1, ST, shown);
        Str_Complement_Right(S2, F1, ' ');
        DOS_Set_Curs(X1, Y1);
        DOS_Print({S2, nullptr});
        DOS_Set_Curs(static_cast<BYTE>(X1 + C1), Y1);

        Clear_Key();
        Wait_Key();
        const BYTE I1 = static_cast<BYTE>(C1 + ST - 1);

        if (RawKey == Scan_Left && Key == 0) {
            if (C1 > 0) {
                --C1;
            } else if (ST > 1) {
                --ST;
            }
        } else if (RawKey == Scan_Right && Key == 0) {
            if (I1 < L1) ++C1;
        } else if (RawKey == Scan_Home && Key == 0) {
            C1 = 0;
            ST = 1;
        } else if (RawKey == Scan_End && Key == 0) {
            if (L1 < F1) {
                C1 = L1;
                ST = 1;
            } else {
                ST = static_cast<BYTE>(L1 - F1 + 2);
                C1 = static_cast<BYTE>(F1 - 1);
            }
        } else if (RawKey == Scan_F1) {
            S1[0] = 0;
            L1 = 0;
            C1 = 0;
            ST = 1;
        } else if (RawKey == Scan_Esc) {
            Error = Error_Cancelled;
            break;
        } else if (RawKey == Scan_Del && Key == 0) {
            if (I1 < L1) {
                Str_Cut_Med(S1, static_cast<BYTE>(I1 + 1), 1);
                --L1;
            }
        } else if (RawKey == Scan_Backspace) {
            // Ctrl+Backspace (7Fh) deletes too and inserts nothing.
            if (I1 > 0) {
                Str_Cut_Med(S1, I1, 1);
                --L1;
                if (C1 > 0) {
                    --C1;
                } else {
                    --ST;
                }
            }
        } else if (Typeable(Key)) {
            if (L1 < N1) {
                const char typed[2] = {static_cast<char>(Key), 0};
                Str_Left(S2, S1, I1);
                Str_Right(S3, S1, static_cast<BYTE>(L1 - I1));
                Str_Copy(S1, S2);
                Str_Add(S1, {typed, S3, nullptr});
                ++L1;
                ++C1;
            }
        } else if (Key == 0x0D) {
            Error = 0;
            Str_Copy(S0, S1);
            break;
        }
    }
    DOS_Mouse_On();
}
