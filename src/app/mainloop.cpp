#include "app/mainloop.h"

#include "app/actions.h"
#include "app/mainscreen.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editor.h"
#include "platform/bios.h"
#include "platform/runtime.h"
#include "system/launch.h"
#include "system/strings.h"

BYTE MBActive = 0;

namespace {

constexpr BYTE kNoPress = 255;

bool Inside(WORD col_from, WORD col_to, WORD row_from, WORD row_to) {
    return MX >= col_from && MX <= col_to && MY >= row_from && MY <= row_to;
}

// A press that may act: a button is down and no action has taken it yet.
bool Fresh_Press() { return MB != 0 && MBActive == 0; }

void Switch_Column() { BankCol = static_cast<BYTE>(1 - BankCol); }

// The empty slot (1, 8) is always skipped; with Dev OS on so are the four
// 7800 types it cannot send.
void Move_Up() {
    if (BankRow == 0) {
        BankRow = 9;
        Switch_Column();
    } else {
        --BankRow;
        if (BankRow == 8 && BankCol == 1) BankRow = 7;
    }
    if (DevOS1 == 1 && BankCol == 1) {
        if (BankRow == 7) BankRow = 6;
        else if (BankRow == 5) BankRow = 2;
    }
}

void Move_Down() {
    ++BankRow;
    if (BankRow == 8 && BankCol == 1) BankRow = 9;
    if (BankRow >= 10) {
        BankRow = 0;
        Switch_Column();
    }
    if (DevOS1 == 1 && BankCol == 1) {
        if (BankRow == 3) BankRow = 6;
        else if (BankRow == 7) BankRow = 9;
    }
}

void Move_Across() {
    Switch_Column();
    if (BankRow == 8 && BankCol == 1) BankRow = 9;
    if (DevOS1 == 1 && BankCol == 1) {
        if (BankRow >= 3 && BankRow <= 5) BankRow = 6;
        else if (BankRow == 7) BankRow = 9;
    }
}

void Move_Selection() {
    switch (RawKey) {
    case Scan_Up: Move_Up(); break;
    case Scan_Down: Move_Down(); break;
    case Scan_Left:
    case Scan_Right: Move_Across(); break;
    case Scan_Home: BankCol = 0; BankRow = 0; break;
    case Scan_End: BankCol = 1; BankRow = 9; break;
    default: return;
    }
    Display_Selected();
}

void Switch_DevOS() {
    DevOS1 = static_cast<BYTE>(1 - DevOS1);
    if (DevOS1 == 1) Devos_Lock();
    Wait_Retrace();
    Display_Fast();
    Display_Double();
    Display_ReadMode();
    Display_WriteMode();
    Display_Bank();
    Display_Address();
    Display_Selected();
    Display_7800_Special();
    Display_DevOS();
}

// Bank and Address open empty over their old digits; nothing typed (or Esc)
// keeps the old value, and only hexadecimal entries are taken.
void Edit_Hex(char* setting, BYTE col, BYTE row, BYTE digits) {
    Str_Copy(TEXT, "");
    DOS_Ink = 14;
    DOS_Paper = 3;
    DOS_Edit(TEXT, col, row, digits, static_cast<BYTE>(digits + 1));
    DOS_Curs_Off();
    if (Str_Len(TEXT) == 0) Str_Copy(TEXT, setting);
    Str_Complement(TEXT, digits);
    Str_Upper(TEXT);
    I = Check_Hex_String(TEXT);
    if (I == 1) Str_Copy(setting, TEXT);
}

// Waits for the left button to come up; key presses meanwhile stay in the
// buffer. Each look waits for a retrace, so that holding the button does not
// keep the processor busy.
void Wait_Release() {
    while (MB != 0 && !platform::termination_requested()) {
        Wait_Retrace();
        DOS_Get_Mouse();
    }
}

void Reset_Port() {
    Init_Port();
    DOS_Print({"\a", nullptr});  // the BIOS teletype beeps; the cursor stays
    Clear_Key();
}

// One pass of the loop. Returns true when the loop is to be left.
bool Main_Pass() {
    Get_Key();
    DOS_Get_Mouse();
    Wait_Retrace();
    if (platform::termination_requested()) {
        // A hangup or termination: leave as at a quit, with no transfer pending.
        TolvaneCtrl = 0;
        return true;
    }

    if (MB == 0) MBActive = 0;

    if (Inside(2, 42, 5, 14)) {
        Y = static_cast<BYTE>(MY - 5);
        if (Fresh_Press()) {
            MBActive = 1;
            BankModeSelected = Y;
        } else if (MB == 0 && BankModeSelected != kNoPress) {
            if (Y == BankModeSelected) {
                BankRow = Y;
                BankCol = 0;
                Display_Selected();
            }
            BankModeSelected = kNoPress;
        }
    }

    if (Inside(49, 77, 5, 14)) {
        Y = static_cast<BYTE>(MY - 5);
        if (Fresh_Press()) {
            if (Y != 8 && (DevOS1 == 0 || !Devos_Excludes(Y))) {
                MBActive = 1;
                BankModeSelected = static_cast<BYTE>(Y + 10);
            }
        } else if (MB == 0 && BankModeSelected != kNoPress) {
            // A press left pending may be resolved after Dev OS has gone on,
            // which rules out the types it cannot send.
            if (Y + 10 == BankModeSelected && (DevOS1 == 0 || !Devos_Excludes(Y))) {
                BankRow = Y;
                BankCol = 1;
                Display_Selected();
            }
            BankModeSelected = kNoPress;
        }
    }

    if (Inside(28, 38, 17, 17) && MBActive == 0) {
        if (MB == 1) RawKey = Scan_Down;
        else if (MB == 2) RawKey = Scan_Up;
    }

    Move_Selection();

    if (Inside(7, 22, 17, 17) && Fresh_Press()) Switch_DevOS();

    if (Inside(42, 59, 17, 17) && Fresh_Press() && DevOS1 == 0) {
        ReadMode = static_cast<BYTE>(1 - ReadMode);
        Display_ReadMode();
    }
    if (Inside(41, 59, 19, 19) && Fresh_Press() && DevOS1 == 0) {
        WriteMode = static_cast<BYTE>(1 - WriteMode);
        Display_WriteMode();
    }

    if (Inside(44, 58, 21, 21) && MBActive == 0 && (MB == 1 || MB == 2)) {
        if (MB == 1) {
            LPT = static_cast<BYTE>(LPT + 1);
            if (LPT == 4) LPT = 1;
        } else {
            LPT = static_cast<BYTE>(LPT - 1);
            if (LPT == 0) LPT = 3;
        }
        Display_LPT();
    }

    if (Inside(5, 22, 21, 21) && Fresh_Press() && DevOS1 == 0) {
        double_bank ^= 1;
        Display_Double();
    }
    if (Inside(4, 22, 19, 19) && Fresh_Press() && DevOS1 == 0) {
        fast_transfert ^= 1;
        Display_Fast();
    }

    if (Inside(28, 38, 19, 19) && Fresh_Press() && DevOS1 == 0) {
        Edit_Hex(Bank, 35, 19, 2);
        Display_Bank();
    }
    if (Inside(25, 38, 21, 21) && Fresh_Press() && DevOS1 == 0) {
        Edit_Hex(Address, 34, 21, 4);
        Display_Address();
    }

    if (Inside(63, 76, 17, 17) && Fresh_Press()) Key = 's';
    if (Inside(63, 76, 19, 19) && Fresh_Press()) Key = 'c';
    if (Inside(63, 76, 21, 21) && Fresh_Press()) {
        Key = 'r';
        MBActive = 1;
    }
    if (Inside(30, 49, 24, 24) && Fresh_Press()) {
        Key = 'l';
        MBActive = 1;
    }

    if (Inside(73, 76, 24, 24) && MB == 1 && MBActive == 0) {
        Wait_Release();
        if (MX >= 73 && MX <= 76) Key = 'Q';
    }
    if (MX == 2 && MY == 0 && MB == 1 && MBActive == 0) {
        Wait_Release();
        if (MX == 2 && MY == 0) Key = 'Q';
    }

    if (Key == 'C' || Key == 'c') Choose_Cart_Dumping();
    if (Key == 'S' || Key == 's') Choose_Send_File();
    if (Key == 'R' || Key == 'r') Reset_Port();
    if (Key == 'L' || Key == 'l') {
        CommandLine = static_cast<BYTE>(1 - CommandLine);
        Display_CommandLine();
        Clear_Key();
    }

    if (MB == 1) MBActive = 1;

    if (Key == 'q') Key = 'Q';
    if (platform::termination_requested()) TolvaneCtrl = 0;
    return Key == 'Q' || TolvaneCtrl != 0 || platform::termination_requested();
}

void Loop_Entry() {
    TolvaneCtrl = 0;
    DOS_Mouse_On();
    DOS_Set_Mouse(45, 12);
}

void Show_Credits() {
    DOS_Paper = 0;
    DOS_Ink = 15;
    DOS_Cls();
    DOS_Set_Curs(0, 5);
    DOS_Print({"                     Tolvane - Version 1.0, the Tolvane developers\n\r",
               "                             A front end for 7800CTRL\n\r",
               "                                on any terminal\n\r",
               "\n\r\n\r",
               "       Thanks to the makers of the development cartridge and of 7800CTRL\n\r",
               "                        and to everyone who tried it out\n\r", nullptr});
    Clear_Key();
    DOS_Print({"\n\r\n\r", "                          *** Press a Key to Quit ***", "\n\r\n\r\n\r", nullptr});
    Wait_Key();
}

}  // namespace

BYTE Devos_Excludes(BYTE row) { return row == 3 || row == 4 || row == 5 || row == 7 ? 1 : 0; }

void Devos_Lock() {
    fast_transfert = 0;
    double_bank = 0;
    ReadMode = 0;
    WriteMode = 0;
    if (BankCol == 1 && Devos_Excludes(BankRow)) BankRow = 9;
}

void Init_Port() { platform::bios::printer_initialise(static_cast<uint8_t>(LPT - 1)); }

int Ctrl_Main() {
    Error_Driver_On();
    DOS_Paper = 0;
    DOS_Ink = 15;
    DOS_Cls();
    DOS_Set_Curs(0, 0);
    DOS_Blink_On();
    Load_Config();
    Draw_Main_Screen();
    for (;;) {
        Loop_Entry();
        while (!Main_Pass()) {
        }
        DOS_Mouse_Off();
        if (TolvaneCtrl == 0) break;
        Run_Transfer();
        Draw_Main_Screen();
    }
    Save_Config();
    Error_Driver_Off();
    Show_Credits();
    DOS_Curs_On();
    DOS_Blink_Off();
    Clear_Key();
    return 0;
}

void Ctrl_Reset_State() {
    MBActive = 0;
    TolvaneCtrl = 0;
    X = 0;
    Y = 0;
    I = 0;
    TEXT[0] = 0;
    COMMAND[0] = 0;
}
