#include "app/transfer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/settings.h"
#include "app/transfer_file.h"
#include "console/input.h"
#include "console/screen.h"
#include "dialogs/romfile.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/launch.h"
#include "system/strings.h"

BYTE TolvaneCtrl = 0;
BYTE Send_Repeated = 0;
char Last_File[File_Path_Size] = "";
char COMMAND[Exec_Max_Tail + 1] = "";

// The trailing blank separates the name from the tail in the echo; the launch
// layer looks the tool up in the current directory by the name alone.
const char Transfer_Tool[] = "7800CTRL.EXE ";
const char Transfer_Tool_Name[] = "7800CTRL.EXE";

const char* Transfer_Tool_Named_By = nullptr;

std::string Transfer_Ending_Words() {
    const WORD code = Exec_Return_Code();
    const std::string status = std::to_string(code & 0xFF);
    if ((code >> 8) == Exec_Ended_By_Signal) {
        STRING name;
        Exec_Signal_Name(name, static_cast<BYTE>(code & 0xFF));
        return std::string(Transfer_Tool_Name) + " was ended by signal " + status + " (" + name + ")";
    }
    if ((code >> 8) == Exec_Ended_In_Emulator) {
        char words[Exec_Words_Size];
        Exec_Ending_Words(words, sizeof words);
        return std::string(Transfer_Tool_Name) + " " + words;
    }
    if (code == 0) return "";
    return std::string(Transfer_Tool_Name) + " ended with status " + status;
}

namespace {

// Error after Exec when the loader found no program (DOS error 2).
constexpr BYTE kToolNotFound = Error_File_Not_Found;

// The host file named for the tool, as given, for the messages.
char Transfer_Tool_Path[1024] = "";

// The words of a list in one text, for printing broken at blanks.
void Join(char* text, size_t size, std::initializer_list<const char*> words) {
    text[0] = 0;
    for (const char* word : words) {
        if (word != nullptr) std::strncat(text, word, size - std::strlen(text) - 1);
    }
}

// One line on the transfer screen that tells what went wrong, on a line of its own.
void Say(std::initializer_list<const char*> words) {
    DOS_Ink = 12;
    DOS_Paper = 0;
    if (DOS_Get_Curs_X() != 0) DOS_Print({"\n\r", nullptr});
    char text[1400];
    Join(text, sizeof text, words);
    DOS_Print_Wrapped(text);
    DOS_Ink = 15;
}

// A question before the tool runs, after what it is about: only Y goes on,
// on a screen cleared again. The question stays on one row, "(Y/N)" with it.
BYTE Ask_To_Go_On(std::initializer_list<const char*> about, const char* question) {
    char text[1400];
    Join(text, sizeof text, about);
    Join(text + std::strlen(text), sizeof text - std::strlen(text), {" ", question, nullptr});
    DOS_Print_Wrapped(text, static_cast<WORD>(std::strlen(question)));
    Wait_Key();
    if (Key != 'Y' && Key != 'y') return 0;
    DOS_Ink = 15;
    DOS_Paper = 0;
    DOS_Cls();
    DOS_Set_Curs(0, 0);
    return 1;
}

// A dump would overwrite a file that is there.
BYTE Confirm_Replace(const char* file) { return Ask_To_Go_On({file, " exists.", nullptr}, "Replace it? (Y/N)"); }

// A send of an image the cartridge may not run asks first; nothing else does.
BYTE Confirm_Image(const Image& image) {
    if (TolvaneCtrl == 1) return 1;
    char concern[400];
    Transfer_Concern(concern, sizeof concern, image);
    if (concern[0] == 0) return 1;
    return Ask_To_Go_On({concern, nullptr}, "Send it anyway? (Y/N)");
}

// The line under the echo: the host's own name of the file, and for a send
// its size and type: "Star Drift (2K demo).a26, 2,048 bytes, 262K".
void Print_Host_File(const Image& image) {
    STRING host_name;
    Get_Long_Name(host_name, image.path);
    if (Error != 0 || host_name[0] == 0) Str_Copy(host_name, Image_Name(image));  // a dump's new file
    DOS_Print_Name({host_name, nullptr});
    if (TolvaneCtrl != 1 && image.result == Image_File) {
        const rom::Verdict& v = image.verdict;
        const std::string size = rom::grouped(v.size);
        DOS_Print({", ", size.c_str(), v.size == 1 ? " byte, " : " bytes, ", v.type.empty() ? "?" : v.type.c_str(), nullptr});
    }
    DOS_Print({"\n\r", nullptr});
}

// Under the tool's output, what a dump that landed holds.
void Print_Dump_Lines(const char* file) {
    if (TolvaneCtrl != 1 || Check_File(file) != 1) return;
    const std::vector<std::string> lines = Transfer_Dump_Lines(Read_Image(file), BankModeName);
    DOS_Paper = 0;
    if (DOS_Get_Curs_X() != 0) DOS_Print({"\n\r", nullptr});
    for (size_t line = 0; line < lines.size(); ++line) {
        DOS_Ink = line == 0 ? 15 : 14;
        DOS_Print_Wrapped(lines[line].c_str());
    }
    DOS_Ink = 15;
}

// Before a DOS tool's run, what its emulator cannot pass on, a line each in yellow.
void Print_Dos_Notes() {
    char lines[2][160];
    const BYTE count = Transfer_Dos_Notes(lines);
    DOS_Paper = 0;
    DOS_Ink = 14;
    for (BYTE i = 0; i < count; ++i) {
        if (DOS_Get_Curs_X() != 0) DOS_Print({"\n\r", nullptr});
        DOS_Print_Wrapped(lines[i]);
    }
    DOS_Ink = 15;
}

// A tool that ran and ended with status 0 needs no words; anything else does.
void Report_Launch() {
    if (Error != 0) {
        char fault[1200];
        Transfer_Launch_Fault(fault, sizeof fault);
        Say({fault, nullptr});
        return;
    }
    const std::string words = Transfer_Ending_Words();
    if (words.empty()) return;
    char shown[Exec_Words_Size + 80];
    Disk_Shown_Text(shown, sizeof shown, words.c_str());
    Say({shown, nullptr});
}

// The checks, the question and the run of the tool for the chosen file, read
// once for all of them; returns 0 when the user said no to a question, and
// no prompt follows.
BYTE Transfer_Chosen_File(const char* file, BYTE repeated) {
    const Image image = Transfer_Image(TolvaneCtrl, file);
    const char* nothing = TolvaneCtrl == 1 ? ": nothing was dumped." : ": nothing was sent.";
    if (Transfer_Fits(TolvaneCtrl, image) == 0) {
        if (image.result == Image_Not_A_File) {
            // The tool would block on a FIFO or read a device without end: it is not started.
            Say({file, " is ", image.kind, ", not a file", nothing, nullptr});
        } else {
            // The name still stands for the file sent before, and for no other.
            Say({file, repeated == 1 ? " is no longer there" : " names no file", nothing, nullptr});
        }
        return 1;
    }
    if (TolvaneCtrl == 1 && image.result != Image_No_File && Confirm_Replace(file) == 0) return 0;
    if (Confirm_Image(image) == 0) return 0;
    if (CommandLine == 1) {
        DOS_Print({Transfer_Tool, COMMAND, "\n\r", nullptr});
        Print_Host_File(image);
    }
    Print_Dos_Notes();
    const File_Stamp before = File_Get_Stamp(file);
    // A send's image was read whole; a dump's was only looked at.
    Transfer_Launch(0, file, nullptr, TolvaneCtrl != 1 && image.result == Image_File ? &image.bytes : nullptr);
    if (Error == 0) std::snprintf(Last_File, sizeof Last_File, "%s", file);
    const BYTE landed = Error == 0 && Exec_Return_Code() == 0 ? 1 : 0;
    Report_Launch();
    if (landed == 1 && TolvaneCtrl == 1 && Check_Same_Stamp(before, File_Get_Stamp(file)) == 1) {
        Say({Transfer_Unwritten_Dump(file, image.result != Image_No_File ? 1 : 0).c_str(), nullptr});
    } else if (landed == 1) {
        Print_Dump_Lines(file);
    }
    return 1;
}

}  // namespace

std::string Transfer_Unwritten_Dump(const char* name, BYTE existed) {
    return std::string(Transfer_Tool_Name) + " wrote no dump: " + name + (existed == 1 ? " is as it was" : " was not made");
}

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
    char fault[Exec_Words_Size];
    char host_fault[Exec_Words_Size];
    Exec_Fault_Text(host_fault, sizeof host_fault);
    Disk_Shown_Text(fault, sizeof fault, host_fault);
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

BYTE Build_Command(const char* file) {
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
            add({"-t", BankModeName, " ", file, nullptr});
        } else {
            add({"-n", Bank, " -w", Address, " -t", BankModeName, " ", file, nullptr});
        }
    } else {
        if (double_bank == 1) add({"-d ", nullptr});
        if (WriteMode == 0) {
            add({"-tSEND ", file, nullptr});
        } else {
            add({"-w", Address, " -tSEND ", file, nullptr});
        }
    }
    return fits;
}

void Run_Transfer() {
    Clear_For_Program();
    const BYTE repeated = Send_Repeated;
    Send_Repeated = 0;
    char file[File_Path_Size];
    Transfer_File(file);
    if (Build_Command(file) == 1) {
        if (Transfer_Chosen_File(file, repeated) == 0) return;
    } else {
        Num_To_String(TEXT, Exec_Max_Tail);
        DOS_Print({"The command line would be longer than ", TEXT, " characters: nothing was started.\n\r", nullptr});
    }
    Wait_Continue_Key();
}

BYTE Transfer_Dos_Notes(char lines[2][160]) {
    char emulator[81];
    BYTE port_passes = 0;
    BYTE keys_reach = 0;
    if (Exec_Dos_Plan(Transfer_Tool, emulator, &port_passes, &keys_reach) == 0 || emulator[0] == 0) return 0;
    BYTE count = 0;
    if (port_passes == 0) {
        std::snprintf(lines[count++], sizeof lines[0], "%s has no parallel port: the tool runs but cannot reach the cartridge",
                      emulator);
    }
    if (keys_reach == 0) {
        std::snprintf(lines[count++], sizeof lines[0], "%s takes no keys from here: keys typed while the tool runs do not reach it",
                      emulator);
    }
    return count;
}

BYTE Transfer_Launch(BYTE attached, const char* file, const char* host_file, const std::vector<BYTE>* sent) {
    Exec_Tool_File(file, TolvaneCtrl == 1 ? "dump" : "send");
    if (Error != 0 && attached == 1) return 0;
    if (host_file != nullptr) Exec_Tool_Host_File(host_file);
    if (sent != nullptr) Exec_Tool_Bytes(sent->data(), static_cast<DWORD>(sent->size()));
    Exec_Tool_Port(LPT);
    if (attached == 1) {
        Exec_Attached(Transfer_Tool, COMMAND);
    } else {
        Exec(Transfer_Tool, COMMAND);
    }
    return 1;
}
