#include "app/transfer.h"

#include <cstdio>

#include "app/globals.h"
#include "app/settings.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/romfile.h"
#include "dialogs/selector.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/launch.h"
#include "system/strings.h"

BYTE TolvaneCtrl = 0;
BYTE Send_Repeated = 0;
char COMMAND[Exec_Max_Tail + 1] = "";

// The trailing blank separates the name from the tail in the echo; the launch
// layer looks the tool up in the current directory by the name alone.
const char Transfer_Tool[] = "7800CTRL.EXE ";
const char Transfer_Tool_Name[] = "7800CTRL.EXE";

const char* Transfer_Tool_Named_By = nullptr;

namespace {

// Error after Exec when the loader found no program (DOS error 2).
constexpr BYTE kToolNotFound = Error_File_Not_Found;

// The host file named for the tool, as given, for the messages.
char Transfer_Tool_Path[1024] = "";

// One line on the transfer screen that tells what went wrong, on a line of its own.
void Say(std::initializer_list<const char*> words) {
    DOS_Ink = 12;
    DOS_Paper = 0;
    if (DOS_Get_Curs_X() != 0) DOS_Print({"\n\r", nullptr});
    DOS_Print_Name(words);
    DOS_Print({"\n\r", nullptr});
    DOS_Ink = 15;
}

// Whether the chosen name can go to the tool: no name, and a mask still in the
// path field, name no file; a send needs a file that is there, and neither
// action takes a directory for one.
BYTE Names_A_File(const char* file) {
    if (File_Name[0] == 0) return 0;
    for (const char* c = File_Name; *c != 0; ++c) {
        if (*c == '*' || *c == '?') return 0;
    }
    const BYTE attributes = File_Attributes(file);
    if (Error != 0) return TolvaneCtrl == 1 ? 1 : 0;  // a dump may create its file
    return (attributes & Attr_Directory) ? 0 : 1;
}

// A question before the tool runs: only Y goes on, on a screen cleared again.
BYTE Ask_To_Go_On(std::initializer_list<const char*> question) {
    DOS_Print_Name(question);
    Wait_Key();
    if (Key != 'Y' && Key != 'y') return 0;
    DOS_Ink = 15;
    DOS_Paper = 0;
    DOS_Cls();
    DOS_Set_Curs(0, 0);
    return 1;
}

// A dump would overwrite a file that is there.
BYTE Confirm_Replace(const char* file) { return Ask_To_Go_On({file, " exists. Replace it? (Y/N)", nullptr}); }

// The file to send as the rom library places it; Placed is 0 when it could
// not be read, and the tool says why.
rom::Verdict Sent_Image;
BYTE Placed = 0;

// A send of a file that contradicts the chosen type (a code, not TEST) asks first.
BYTE Confirm_Type() {
    if (Placed == 0) return 1;
    const std::optional<rom::Contradiction> contradiction = rom::contradiction(Sent_Image, BankModeName);
    if (!contradiction) return 1;
    const std::string sentence = contradiction->sentence(File_Name);
    return Ask_To_Go_On({sentence.c_str(), " Send it anyway? (Y/N)", nullptr});
}

// The line under the echo: the host's own name of the file, and for a send
// its size and type: "Star Drift (2K demo).a26, 2,048 bytes, 262K".
void Print_Host_File(const char* file) {
    STRING host_name;
    Get_Long_Name(host_name, file);
    if (Error != 0 || host_name[0] == 0) Str_Copy(host_name, File_Name);  // a dump's new file
    DOS_Print_Name({host_name, nullptr});
    if (TolvaneCtrl != 1 && Placed == 1) {
        STRING size;
        Num32_To_Grouped_String(size, static_cast<DWORD>(Sent_Image.size));
        DOS_Print({", ", size, Sent_Image.size == 1 ? " byte, " : " bytes, ",
                   Sent_Image.type.empty() ? "?" : Sent_Image.type.c_str(), nullptr});
    }
    DOS_Print({"\n\r", nullptr});
}

// Reads and places the file of a send once, for the question and the echo.
void Place_Sent_File(const char* file) {
    Placed = 0;
    if (TolvaneCtrl == 1) return;
    // Neither a type to check it against nor an echo to show it in.
    if (CommandLine != 1 && rom::type_capacity(BankModeName) == 0) return;
    STRING host_name;
    Get_Long_Name(host_name, file);
    if (Error != 0) return;
    Placed = Rom_Identify_File(file, host_name, Sent_Image);
}

// A tool that ran and ended with status 0 needs no words; anything else does.
void Report_Launch() {
    STRING text;
    if (Error != 0) {
        char fault[1200];
        Transfer_Launch_Fault(fault, sizeof fault);
        Say({fault, nullptr});
    } else {
        const WORD code = Exec_Return_Code();
        if (code == 0) return;
        Num_To_String(TEXT, code & 0xFF);
        if ((code >> 8) == Exec_Ended_By_Signal) {
            Exec_Signal_Name(text, static_cast<BYTE>(code & 0xFF));
            Say({Transfer_Tool_Name, " was ended by signal ", TEXT, " (", text, ")", nullptr});
        } else {
            Say({Transfer_Tool_Name, " ended with status ", TEXT, nullptr});
        }
    }
}

}  // namespace

void Transfer_Tool_At(const char* host_path, const char* named_by) {
    const BYTE named = host_path != nullptr && host_path[0] != 0 ? 1 : 0;
    std::snprintf(Transfer_Tool_Path, sizeof Transfer_Tool_Path, "%s", named ? host_path : "");
    Transfer_Tool_Named_By = named ? named_by : nullptr;
    Exec_Program_At(Transfer_Tool_Name, Transfer_Tool_Path);
}

void Transfer_Launch_Fault(char* text, WORD size) {
    // Host paths in code page 437 for the screen; the command line turns them back.
    char where[1024];
    STRING dir;
    STRING fault;
    Exec_Fault_Text(fault);
    if (Transfer_Tool_Named_By != nullptr) {
        Disk_Shown_Text(where, sizeof where, Transfer_Tool_Path);
        if (Error == kToolNotFound) {
            std::snprintf(text, size, "%s names %s, which was not found", Transfer_Tool_Named_By, where);
        } else {
            std::snprintf(text, size, "%s names %s, which could not be started: %s", Transfer_Tool_Named_By, where, fault);
        }
        return;
    }
    if (Error == kToolNotFound) {
        Get_Dir(dir);
        char host_dir[1024];
        Disk_Host_Path(host_dir, sizeof host_dir, dir);
        Disk_Shown_Text(where, sizeof where, host_dir);
        std::snprintf(text, size, "%s was not found in %s (%s): put it there, or set TOLVANE_TOOL", Transfer_Tool_Name, dir,
                      where);
    } else {
        std::snprintf(text, size, "%s could not be started: %s", Transfer_Tool_Name, fault);
    }
}

BYTE Build_Command() {
    COMMAND[0] = 0;
    BYTE fits = 1;
    auto add = [&fits](std::initializer_list<const char*> pieces) {
        if (Str_Add_Limit(COMMAND, Exec_Max_Tail, pieces) == 0) fits = 0;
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
    const BYTE repeated = Send_Repeated;
    Send_Repeated = 0;
    if (Build_Command() == 1) {
        char file[File_Path_Size] = "";
        Str_Add_Limit(file, File_Path_Size - 1, {File_Path, "\\", File_Name, nullptr});
        STRING kind;
        File_Unlisted_Kind(kind, file);
        if (Names_A_File(file) == 0) {
            // The name still stands for the file sent before, and for no other.
            Say({file, repeated == 1 ? " is no longer there: nothing was sent." : " names no file: nothing was sent.",
                 nullptr});
        } else if (TolvaneCtrl == 1 && kind[0] != 0) {
            // The tool would block on a FIFO or write into a device: it is not started.
            Say({file, " is ", kind, ", not a file: nothing was dumped.", nullptr});
        } else {
            if (TolvaneCtrl == 1 && Check_File(file) == 1 && Confirm_Replace(file) == 0) return;
            Place_Sent_File(file);
            if (Confirm_Type() == 0) return;
            if (CommandLine == 1) {
                DOS_Print({Transfer_Tool, COMMAND, "\n\r", nullptr});
                Print_Host_File(file);
            }
            Exec_Tool_File(file, TolvaneCtrl == 1 ? "dump" : "send");
            Exec(Transfer_Tool, COMMAND);
            Report_Launch();
        }
    } else {
        Num_To_String(TEXT, Exec_Max_Tail);
        DOS_Print({"The command line would be longer than ", TEXT, " characters: nothing was started.\n\r", nullptr});
    }
    DOS_Paper = 8;
    DOS_Print({"\n\r\n\r\n\r\n\r", "                         *** Press a Key to Continue ***", "\n\r", nullptr});
    Wait_Key();
}
