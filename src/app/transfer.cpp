#include "app/transfer.h"

#include "app/globals.h"
#include "app/settings.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/selector.h"
#include "system/launch.h"
#include "system/strings.h"

BYTE TolvaneCtrl = 0;
char COMMAND[127] = "";

// The trailing blank separates the name from the tail in the echo; the launch
// layer looks the tool up in the current directory by the name alone.
const char Transfer_Tool[] = "7800CTRL.EXE ";

BYTE Build_Command() {
    COMMAND[0] = 0;
    BYTE fits = 1;
    auto add = [&fits](std::initializer_list<const char*> pieces) {
        if (Str_Add_Limit(COMMAND, kCommandTailLimit, pieces) == 0) fits = 0;
    };
    if (LPT != 1) {
        Num_To_String(TEXT, LPT);
        add({"-l", TEXT, " ", nullptr});
    }
    if (fast_transfert == 1) add({"-f ", nullptr});
    if (TolvaneCtrl == 1) {
        if (ReadMode == 0) {
            add({"-t", BankModeName, " ", File_Path, "\\", File_Name, nullptr});
        } else {
            add({"-n", Bank, " -w", Address, " -t", BankModeName, " ", File_Path, "\\", File_Name, nullptr});
        }
    } else {
        if (double_bank == 1) add({"-d ", nullptr});
        if (WriteMode == 0) {
            add({"-tSEND ", File_Path, "\\", File_Name, nullptr});
        } else {
            add({"-w", Address, " -tSEND ", File_Path, "\\", File_Name, nullptr});
        }
    }
    return fits;
}

void Run_Transfer() {
    DOS_Ink = 15;
    DOS_Paper = 0;
    Wait_Retrace();
    DOS_Cls();
    DOS_Set_Curs(0, 0);
    if (Build_Command() == 1) {
        if (CommandLine == 1) DOS_Print({Transfer_Tool, COMMAND, "\n\r", nullptr});
        Exec(Transfer_Tool, COMMAND);
    } else {
        DOS_Print({"The command line would be longer than 126 characters: nothing was started.\n\r", nullptr});
    }
    DOS_Paper = 8;
    DOS_Print({"\n\r\n\r\n\r\n\r", "                         *** Press a Key to Continue ***", "\n\r", nullptr});
    Wait_Key();
}
