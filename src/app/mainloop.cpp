#include "app/mainloop.h"

#include "app/actions.h"
#include "app/globals.h"
#include "app/help.h"
#include "app/mainscreen.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "app/version.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/editor.h"
#include "platform/bios.h"
#include "platform/runtime.h"
#include "system/launch.h"
#include "system/strings.h"

namespace {

constexpr BYTE kNoPress = 255;

bool Inside(WORD col_from, WORD col_to, WORD row_from, WORD row_to) {
    return MX >= col_from && MX <= col_to && MY >= row_from && MY <= row_to;
}

// A press that may act: a button is down and no action has taken it yet.
bool Fresh_Press() { return MB != 0 && MBActive == 0; }

void Switch_Column() { BankCol = static_cast<BYTE>(1 - BankCol); }

// A step goes on past every place that cannot be chosen: the empty slot, and
// with Dev OS on the 7800 types it cannot send.
void Step_Down() {
    ++BankRow;
    if (BankRow >= 10) {
        BankRow = 0;
        Switch_Column();
    }
}

void Move_Up() {
    do {
        if (BankRow == 0) {
            BankRow = 9;
            Switch_Column();
        } else {
            --BankRow;
        }
    } while (Bank_Mode_Available(BankCol, BankRow) == 0);
}

void Move_Down() {
    do Step_Down();
    while (Bank_Mode_Available(BankCol, BankRow) == 0);
}

// Across to the same row, or down the other column to the next type that can
// be chosen (Auto Detect, at its foot, always can).
void Move_Across() {
    Switch_Column();
    while (Bank_Mode_Available(BankCol, BankRow) == 0) Step_Down();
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

// Bank and Address open empty over their old digits, in the middle of the
// field; nothing typed (or Esc) keeps the old value, and only hexadecimal
// entries are taken.
void Edit_Hex(Option_Id id) {
    const Option& field = kOptions[id];
    char* setting = field.hex_value;
    const BYTE digits = field.hex_digits;
    Str_Copy(TEXT, "");
    DOS_Ink = 14;
    DOS_Paper = 3;
    DOS_Edit(TEXT, static_cast<BYTE>(field.field_col + (field.field_width - digits) / 2), field.row, digits,
             static_cast<BYTE>(digits + 1));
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

// A press in a grid column notes its row; the release over the same row of
// the same column selects it. A press released elsewhere stays pending until
// the pointer, with no button down, is next over the grid.
void Grid_Zone(BYTE column) {
    const Grid_Column& zone = kGridColumns[column];
    if (!Inside(zone.col, static_cast<WORD>(zone.col + Str_Len(zone.header) - 1), kGridTop, kGridTop + 9)) return;
    Y = static_cast<BYTE>(MY - kGridTop);
    const BYTE press = static_cast<BYTE>(column * 10 + Y);
    const bool available = Bank_Mode_Available(column, Y) == 1;
    if (Fresh_Press()) {
        if (available) {
            MBActive = 1;
            BankModeSelected = press;
        }
    } else if (MB == 0 && BankModeSelected != kNoPress) {
        // A press left pending may be resolved after Dev OS has gone on,
        // which rules out the types it cannot send.
        if (press == BankModeSelected && available) {
            BankRow = Y;
            BankCol = column;
            Display_Selected();
        }
        BankModeSelected = kNoPress;
    }
}

// The action a mouse press asks of an option, if the option takes it.
bool Option_Pressed(const Option& option, Option_Action& action) {
    if (!Inside(option.from_col, option.to_col, option.row, option.row) || MBActive != 0) return false;
    if (option.devos_locks == 1 && DevOS1 == 1) return false;
    switch (option.press) {
    case Press_Any:
        if (MB == 0) return false;
        action = option.left;
        return true;
    case Press_Alone:
        if (MB != 1 && MB != 2) return false;
        action = MB == 1 ? option.left : option.right;
        return true;
    case Press_Released:
    case Press_Released_Columns:
        if (MB != 1) return false;
        Wait_Release();
        action = option.left;
        if (MX < option.from_col || MX > option.to_col) return false;
        return option.press == Press_Released_Columns || MY == option.row;
    }
    return false;
}

bool Typed(Option_Key key) {
    if (key.ch != 0) return Key == key.ch;
    return key.scan != 0 && Key == 0 && RawKey == key.scan;
}

// The action the key of this pass asks of an option, if the option takes it:
// Dev OS locks an option's keys as it locks its clicks.
bool Option_Keyed(const Option& option, Option_Action& action) {
    if (option.devos_locks == 1 && DevOS1 == 1) return false;
    if (Typed(option.left_key)) {
        action = option.left;
        return true;
    }
    if (Typed(option.right_key)) {
        action = option.right;
        return true;
    }
    return false;
}

// What an option does: the settings it changes are drawn again; the actions
// that the keys already have come as their keys.
void Act(Option_Id id, Option_Action action) {
    switch (action) {
    case Act_Next_Type: RawKey = Scan_Down; break;
    case Act_Previous_Type: RawKey = Scan_Up; break;
    case Act_Switch_DevOS: Switch_DevOS(); break;
    case Act_Toggle:
        *kOptions[id].value ^= 1;
        Display_Flag(id);
        break;
    case Act_Next_Port:
        LPT = static_cast<BYTE>(LPT + 1);
        if (LPT == 4) LPT = 1;
        Display_LPT();
        break;
    case Act_Previous_Port:
        LPT = static_cast<BYTE>(LPT - 1);
        if (LPT == 0) LPT = 3;
        Display_LPT();
        break;
    case Act_Edit_Bank:
        Edit_Hex(Opt_Bank);
        Display_Bank();
        break;
    case Act_Edit_Address:
        Edit_Hex(Opt_Address);
        Display_Address();
        break;
    case Act_Send: Key = 's'; break;
    case Act_Dump: Key = 'c'; break;
    case Act_Reset_Port:
        Key = 'r';
        MBActive = 1;
        break;
    case Act_Switch_Echo:
        Key = 'l';
        MBActive = 1;
        break;
    case Act_Quit: Key = 'Q'; break;
    }
}

void Take_Option(Option_Id id) {
    Option_Action action;
    if (Option_Keyed(kOptions[id], action)) Act(id, action);
    if (Option_Pressed(kOptions[id], action)) Act(id, action);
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

    Grid_Zone(0);
    Grid_Zone(1);
    // The type code's clicks and keys come as Down and Up, for the movement
    // that follows.
    Take_Option(Opt_Cart);
    Move_Selection();
    for (BYTE id = 0; id < Opt_Count; ++id) {
        if (id != Opt_Cart) Take_Option(static_cast<Option_Id>(id));
    }

    if ((RawKey == Scan_F1 && Key == 0) || Key == '?') {
        Show_Help();
        Key = 0;
        RawKey = 0;
    }
    if (Key == 'C' || Key == 'c') Choose_Cart_Dumping();
    if (Key == 'S' || Key == 's') Choose_Send_File();
    if (Key == 'A' || Key == 'a') Send_Again();
    if (Key == 'T' || Key == 't') Try_Again();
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
    DOS_Print({"                     Tolvane - Version ", Version, ", the Tolvane developers\n\r",
               "                             A front end for 7800CTRL\n\r",
               "                                on any terminal\n\r",
               "\n\r\n\r",
               "       Thanks to the makers of the development cartridge and of 7800CTRL\n\r",
               "                        and to everyone who tried it out\n\r", nullptr});
    Clear_Key();
    DOS_Print({"\n\r\n\r", "                          *** Press a Key to Quit ***", "\n\r\n\r\n\r", nullptr});
    if (const char* notice = Settings_File_Notice()) {
        DOS_Ink = 14;
        DOS_Set_Curs(static_cast<BYTE>((80 - Str_Len(notice)) / 2), 17);
        DOS_Print({notice, nullptr});
    }
    Wait_Key();
}

}  // namespace

// Every option it locks that has a flag goes to its first value (NO, Normal, Auto).
void Devos_Lock() {
    for (const Option& option : kOptions) {
        if (option.devos_locks == 1 && option.value != nullptr) *option.value = 0;
    }
    if (Bank_Mode_Available(BankCol, BankRow) == 0) BankRow = 9;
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
    Globals_Reset_State();
    Actions_Reset_State();
    TolvaneCtrl = 0;
    COMMAND[0] = 0;
    Transfer_Tool_At("", nullptr);
}
