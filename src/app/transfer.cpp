#include "app/transfer.h"

#include "app/globals.h"
#include "app/settings.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/selector.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/launch.h"
#include "system/strings.h"

BYTE TolvaneCtrl = 0;
char COMMAND[127] = "";

// The trailing blank separates the name from the tail in the echo; the launch
// layer looks the tool up in the current directory by the name alone.
const char Transfer_Tool[] = "7800CTRL.EXE ";

namespace {

const char kToolName[] = "7800CTRL.EXE";

// Error after Exec when the loader found no program (DOS error 2).
constexpr BYTE kToolNotFound = Error_Dos_Base + 2;

// One line on the transfer screen that tells what went wrong, on a line of its own.
void Say(std::initializer_list<const char*> words) {
    DOS_Ink = 12;
    DOS_Paper = 0;
    if (DOS_Get_Curs_X() != 0) DOS_Print({"\n\r", nullptr});
    DOS_Print(words);
    DOS_Print({"\n\r", nullptr});
    DOS_Ink = 15;
}

// A tool that ran and ended with status 0 needs no words; anything else does.
void Report_Launch() {
    STRING text;
    if (Error == kToolNotFound) {
        Get_Dir(text);
        Say({kToolName, " was not found in ", text, nullptr});
    } else if (Error != 0) {
        Exec_Fault_Text(text);
        Say({kToolName, " could not be started: ", text, nullptr});
    } else {
        const WORD code = Exec_Return_Code();
        if (code == 0) return;
        Num_To_String(TEXT, code & 0xFF);
        if ((code >> 8) == Exec_Ended_By_Signal) {
            Exec_Signal_Name(text, static_cast<BYTE>(code & 0xFF));
            Say({kToolName, " was ended by signal ", TEXT, " (", text, ")", nullptr});
        } else {
            Say({kToolName, " ended with status ", TEXT, nullptr});
        }
    }
}

}  // namespace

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
        char file[127] = "";
        Str_Add_Limit(file, kCommandTailLimit, {File_Path, "\\", File_Name, nullptr});
        Exec_Tool_File(file, TolvaneCtrl == 1 ? "dump" : "send");
        Exec(Transfer_Tool, COMMAND);
        Report_Launch();
    } else {
        DOS_Print({"The command line would be longer than 126 characters: nothing was started.\n\r", nullptr});
    }
    DOS_Paper = 8;
    DOS_Print({"\n\r\n\r\n\r\n\r", "                         *** Press a Key to Continue ***", "\n\r", nullptr});
    Wait_Key();
}
