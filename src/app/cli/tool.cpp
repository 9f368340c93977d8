// A transfer is composed by Build_Command from the same settings as on the
// screen, loaded from TOLVANE.CFG and changed only for this run by the
// options; nothing here writes the settings file.
#include "app/cli/tool.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/report.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "app/transfer_file.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/launch.h"
#include "system/strings.h"

BYTE Cli_Dos_Notes_Said = 0;

namespace {

// The words of a file the tool cannot take, after its name.
int Not_A_File(const char* host_file, BYTE action, const char* kind) {
    const char* nothing = action == 1 ? ", not a file: nothing was dumped"
                          : action == Cli_Try_File ? ", not a file: nothing was tried"
                                                   : ", not a file: nothing was sent";
    char detail[160] = "";
    Str_Add_Limit(detail, sizeof detail - 1, {": is ", kind, nothing, nullptr});
    return Cli_Failure(host_file, detail);
}

int Choose_File(BYTE action, const char* host_file, Image& image) {
    // A FIFO or a device is named by what it is, whether or not a drive holds it.
    STRING kind;
    Disk_Host_Kind(kind, host_file);
    if (kind[0] != 0) return Not_A_File(host_file, action, kind);
    char dos_path[File_Path_Size];
    switch (Disk_Dos_Path(dos_path, sizeof dos_path, host_file)) {
    case Disk_Path_Named: break;
    case Disk_Path_On_No_Drive: return Cli_Failure(host_file, ": on no drive");
    case Disk_Path_No_Directory: return Cli_Failure(host_file, ": no such directory");
    case Disk_Path_No_Dos_Name:
        // Only a file still to be made can lack a DOS name.
        if (action != 1) return Cli_Failure(host_file, ": no such file");
        return Cli_Failure(host_file, ": a new file needs a DOS name (8.3) of its own");
    default: return Cli_Failure(host_file, ": its DOS directory is longer than 80 characters");
    }
    // The selector keeps a directory within a STRING too.
    if (std::strrchr(dos_path, '\\') - dos_path > 80) {
        return Cli_Failure(host_file, ": its DOS directory is longer than 80 characters");
    }
    image = Transfer_Image(action, dos_path);
    if (Transfer_Fits(action, image) == 1) return Cli_Go_On;
    switch (image.result) {
    case Image_Directory: return Cli_Failure(host_file, ": is a directory");
    case Image_Not_A_File: return Not_A_File(host_file, action, image.kind);
    default: return Cli_Failure(host_file, ": no such file");
    }
}

// The statuses a shell gives a program it could not find, and one it found but could not run.
constexpr int Status_Not_Found = 127;
constexpr int Status_Not_Started = 126;

// How the launch failed, in the transfer screen's words, with the status a
// shell gives a program it could not run.
int Launch_Failure() {
    const BYTE not_found = Error == Error_File_Not_Found || Error == Error_Path_Not_Found;
    char fault[1200];
    Transfer_Launch_Fault(fault, sizeof fault);
    char text[4 * sizeof fault];
    Disk_Host_Text(text, sizeof text, fault);
    Cli_Say(text, "");
    return not_found ? Status_Not_Found : Status_Not_Started;
}

// Before a DOS tool's first run, what its emulator cannot pass on; a watch
// says it once, not before each send.
void Say_Dos_Notes() {
    if (Cli_Dos_Notes_Said == 1) return;
    Cli_Dos_Notes_Said = 1;
    char lines[2][160];
    const BYTE count = Transfer_Dos_Notes(lines);
    for (BYTE i = 0; i < count; ++i) Cli_Say(lines[i], "");
}

}  // namespace

int Cli_Take_Settings() {
    Load_Config();
    return Cli_Apply_Options();
}

int Cli_Choose_File(BYTE action, const char* host_file, Image& image) {
    image = Image{};
    return Choose_File(action, host_file, image);
}

BYTE Cli_Tool_Ran = 0;

int Cli_Run_Tool(BYTE action, const char* host_file, const char* dos_path, const char* tool_file, const Image* sent,
                 BYTE say_emulator_ending) {
    Cli_Tool_Ran = 0;
    TolvaneCtrl = action;
    if (Build_Command(dos_path) == 0) {
        STRING limit;
        Num_To_String(limit, Exec_Max_Tail);
        STRING text = "";
        Str_Add(text, {"the command line would be longer than ", limit, " characters", nullptr});
        return Cli_Failure(text, "");
    }
    if (Cli_Dry_Run) {
        Cli_Print_Host_Text(stdout, Transfer_Tool);
        Cli_Print_Host_Text(stdout, COMMAND);
        std::fputs("\n", stdout);
        return 0;
    }
    Say_Dos_Notes();
    std::fflush(stdout);
    const std::vector<BYTE>* bytes = sent != nullptr && sent->result == Image_File ? &sent->bytes : nullptr;
    if (Transfer_Launch(1, dos_path, tool_file, bytes) == 0) return Cli_Failure(host_file, ": no such directory");
    if (Error != 0) return Launch_Failure();
    Cli_Tool_Ran = 1;
    // As a shell reports it: a program a signal ended gives 128 and the signal's number.
    const WORD code = Exec_Return_Code();
    if ((code >> 8) == Exec_Ended_By_Signal) return 128 + (code & 0xFF);
    if ((code >> 8) == Exec_Ended_In_Emulator) {
        // Nothing the tool printed says it: its emulator ended it, or what it wrote went nowhere.
        if (say_emulator_ending == 1) Cli_Say(Transfer_Ending_Words().c_str(), "");
        return 1;
    }
    return code & 0xFF;
}

void Cli_Tell_Dump(const Image& dump) {
    for (const std::string& line : Transfer_Dump_Lines(dump, BankModeName)) {
        char text[4 * 512];
        Disk_Host_Text(text, sizeof text, line.c_str());
        Cli_Say(text, "");
    }
}
