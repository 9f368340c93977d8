// The command line. A transfer is composed by Build_Command from the same
// settings as on the screen, loaded from TOLVANE.CFG and changed only for
// this run by the options; nothing here writes the settings file.
#include "app/cli.h"

#include <cstdio>
#include <cstring>

#include "app/mainloop.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "dialogs/selector.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/launch.h"
#include "system/strings.h"

namespace {

const char Cli_Usage[] =
    "Usage: tolvane                          open the screen\n"
    "       tolvane [OPTION]... send FILE     send FILE to the development system\n"
    "       tolvane [OPTION]... dump FILE     dump the cartridge into FILE\n"
    "       tolvane resolve DOSPATH          print the host path a DOS path names\n"
    "\n"
    "Options change the settings of TOLVANE.CFG for this run only:\n"
    "  --type CODE              cartridge type, a code of the Cart field (dump)\n"
    "  --port 1|2|3             LPT port\n"
    "  --fast, --no-fast        Fast Transfer\n"
    "  --double, --no-double    Double Write (send)\n"
    "  --read-mode normal|bank  Read Mode (dump)\n"
    "  --bank HH                bank of a Read Mode Bank dump\n"
    "  --write-addr auto|custom Write Addr (send)\n"
    "  --address HHHH           address of a Bank dump or a Custom send\n"
    "  --dev-os, --no-dev-os    Dev OS 0.1, with the screen's locks\n"
    "  --dry-run                print the command line instead of running it\n"
    "  --help                   print this text\n"
    "  --version                print the version\n";

enum { Cli_No_Command, Cli_Send, Cli_Dump, Cli_Resolve };

// What the arguments asked for; -1 where an option was not given.
BYTE Cli_Command = Cli_No_Command;
const char* Cli_Operand = nullptr;
BYTE Cli_Dry_Run = 0;
int Cli_Port = -1;
int Cli_Fast = -1;
int Cli_Double = -1;
int Cli_Read_Mode = -1;
int Cli_Write_Mode = -1;
int Cli_DevOS = -1;
int Cli_Type = -1;  // entry of BankModeOp
STRING Cli_Bank = "";
STRING Cli_Address = "";
BYTE Cli_Bank_Given = 0;
BYTE Cli_Address_Given = 0;

// Status of the parse: go on, or end the program with this status.
constexpr int Cli_Go_On = -1;

void Cli_Reset() {
    Cli_Command = Cli_No_Command;
    Cli_Operand = nullptr;
    Cli_Dry_Run = 0;
    Cli_Port = Cli_Fast = Cli_Double = Cli_Read_Mode = Cli_Write_Mode = Cli_DevOS = Cli_Type = -1;
    Cli_Bank[0] = Cli_Address[0] = 0;
    Cli_Bank_Given = Cli_Address_Given = 0;
}

int Usage_Error(const char* what, const char* detail) {
    std::fprintf(stderr, "tolvane: %s%s\n", what, detail);
    std::fputs(Cli_Usage, stderr);
    return 2;
}

int Failure(const char* what, const char* detail) {
    std::fprintf(stderr, "tolvane: %s%s\n", what, detail);
    return 1;
}

BYTE Same_Without_Case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return 0;
    }
    return *a == *b ? 1 : 0;
}

// One of two words, without case: 0 or 1, -1 for neither.
int Choice(const char* value, const char* zero, const char* one) {
    if (Same_Without_Case(value, zero)) return 0;
    if (Same_Without_Case(value, one)) return 1;
    return -1;
}

// Up to `digits` hexadecimal digits, taken as the screen takes a typed field:
// leading zeros for a short value, upper case.
BYTE Take_Hex_Value(char* setting, const char* value, BYTE digits) {
    const size_t length = std::strlen(value);
    if (length == 0 || length > digits) return 0;
    STRING text;
    Str_Copy(text, value);
    if (Check_Hex_String(text) == 0) return 0;
    Str_Complement(text, digits);
    Str_Upper(text);
    Str_Copy(setting, text);
    return 1;
}

int Type_Entry(const char* code) {
    for (int entry = 0; entry < 20; ++entry) {
        if (BankModeOp[entry][0] != ' ' && Same_Without_Case(code, BankModeOp[entry])) return entry;
    }
    return -1;
}

// An option with a value: "--port 2" or "--port=2". Returns the value, or
// null when this argument is another option; `at` moves past what it used.
const char* Option_Value(int argc, char** argv, int& at, const char* name, BYTE& missing) {
    const size_t n = std::strlen(name);
    const char* arg = argv[at];
    if (std::strncmp(arg, name, n) != 0) return nullptr;
    if (arg[n] == '=') return arg + n + 1;
    if (arg[n] != 0) return nullptr;
    if (at + 1 >= argc) {
        missing = 1;
        return nullptr;
    }
    return argv[++at];
}

// Reads one option at `at`; returns Cli_Go_On or a status to end with.
int Parse_Option(int argc, char** argv, int& at) {
    const char* arg = argv[at];
    struct Flag { const char* name; int* setting; int value; };
    const Flag flags[] = {
        {"--fast", &Cli_Fast, 1},     {"--no-fast", &Cli_Fast, 0},     {"--double", &Cli_Double, 1},
        {"--no-double", &Cli_Double, 0}, {"--dev-os", &Cli_DevOS, 1}, {"--no-dev-os", &Cli_DevOS, 0},
    };
    for (const Flag& flag : flags) {
        if (std::strcmp(arg, flag.name) == 0) {
            *flag.setting = flag.value;
            return Cli_Go_On;
        }
    }
    if (std::strcmp(arg, "--dry-run") == 0) {
        Cli_Dry_Run = 1;
        return Cli_Go_On;
    }
    BYTE missing = 0;
    const char* value;
    if ((value = Option_Value(argc, argv, at, "--type", missing))) {
        Cli_Type = Type_Entry(value);
        if (Cli_Type < 0) return Usage_Error("--type: not a cartridge type code: ", value);
    } else if ((value = Option_Value(argc, argv, at, "--port", missing))) {
        if (std::strlen(value) != 1 || value[0] < '1' || value[0] > '3') return Usage_Error("--port: not 1, 2 or 3: ", value);
        Cli_Port = value[0] - '0';
    } else if ((value = Option_Value(argc, argv, at, "--read-mode", missing))) {
        Cli_Read_Mode = Choice(value, "normal", "bank");
        if (Cli_Read_Mode < 0) return Usage_Error("--read-mode: not normal or bank: ", value);
    } else if ((value = Option_Value(argc, argv, at, "--write-addr", missing))) {
        Cli_Write_Mode = Choice(value, "auto", "custom");
        if (Cli_Write_Mode < 0) return Usage_Error("--write-addr: not auto or custom: ", value);
    } else if ((value = Option_Value(argc, argv, at, "--bank", missing))) {
        if (Take_Hex_Value(Cli_Bank, value, 2) == 0) return Usage_Error("--bank: not one or two hexadecimal digits: ", value);
        Cli_Bank_Given = 1;
    } else if ((value = Option_Value(argc, argv, at, "--address", missing))) {
        if (Take_Hex_Value(Cli_Address, value, 4) == 0) {
            return Usage_Error("--address: not one to four hexadecimal digits: ", value);
        }
        Cli_Address_Given = 1;
    } else if (missing) {
        return Usage_Error("a value is missing after ", arg);
    } else {
        return Usage_Error("unknown option ", arg);
    }
    return Cli_Go_On;
}

int Parse_Arguments(int argc, char** argv) {
    BYTE options_end = 0;
    for (int at = 1; at < argc; ++at) {
        const char* arg = argv[at];
        if (!options_end && std::strcmp(arg, "--") == 0) {
            options_end = 1;
            continue;
        }
        if (!options_end && std::strcmp(arg, "--help") == 0) {
            std::fputs(Cli_Usage, stdout);
            return 0;
        }
        if (!options_end && std::strcmp(arg, "--version") == 0) {
            std::fputs("Tolvane 1.0\n", stdout);
            return 0;
        }
        if (!options_end && arg[0] == '-' && arg[1] != 0) {
            const int status = Parse_Option(argc, argv, at);
            if (status != Cli_Go_On) return status;
            continue;
        }
        if (Cli_Command == Cli_No_Command) {
            if (std::strcmp(arg, "send") == 0) Cli_Command = Cli_Send;
            else if (std::strcmp(arg, "dump") == 0) Cli_Command = Cli_Dump;
            else if (std::strcmp(arg, "resolve") == 0) Cli_Command = Cli_Resolve;
            else return Usage_Error("unknown command ", arg);
        } else if (Cli_Operand == nullptr) {
            Cli_Operand = arg;
        } else {
            return Usage_Error("one operand too many: ", arg);
        }
    }
    if (Cli_Command == Cli_No_Command) return Usage_Error("no command given", "");
    if (Cli_Operand == nullptr) {
        return Usage_Error(Cli_Command == Cli_Resolve ? "resolve needs a DOS path" : "the command needs a FILE", "");
    }
    return Cli_Go_On;
}

// The stored settings with the options laid over them, under the screen's
// rules: switching Dev OS on sets its four options, and what it locks cannot be given.
int Apply_Options() {
    if (Cli_DevOS == 1 && DevOS1 == 0) {
        DevOS1 = 1;
        Devos_Lock();
    } else if (Cli_DevOS == 0) {
        DevOS1 = 0;
    }
    if (DevOS1 == 1) {
        struct Lock { BYTE given; const char* option; };
        const Lock locks[] = {
            {Cli_Fast == 1, "--fast"},           {Cli_Double == 1, "--double"},
            {Cli_Read_Mode == 1, "--read-mode bank"}, {Cli_Write_Mode == 1, "--write-addr custom"},
            {Cli_Bank_Given, "--bank"},           {Cli_Address_Given, "--address"},
        };
        for (const Lock& lock : locks) {
            if (lock.given) return Usage_Error(lock.option, ": locked while Dev OS is on");
        }
    }
    if (Cli_Type >= 0) {
        const BYTE col = static_cast<BYTE>(Cli_Type % 2);
        const BYTE row = static_cast<BYTE>(Cli_Type / 2);
        if (DevOS1 == 1 && col == 1 && Devos_Excludes(row)) {
            return Usage_Error(BankModeOp[Cli_Type], ": not available while Dev OS is on");
        }
        BankCol = col;
        BankRow = row;
    }
    if (Cli_Port >= 0) LPT = static_cast<BYTE>(Cli_Port);
    if (Cli_Fast >= 0) fast_transfert = static_cast<BYTE>(Cli_Fast);
    if (Cli_Double >= 0) double_bank = static_cast<BYTE>(Cli_Double);
    if (Cli_Read_Mode >= 0) ReadMode = static_cast<BYTE>(Cli_Read_Mode);
    if (Cli_Write_Mode >= 0) WriteMode = static_cast<BYTE>(Cli_Write_Mode);
    if (Cli_Bank_Given) Str_Copy(Bank, Cli_Bank);
    if (Cli_Address_Given) Str_Copy(Address, Cli_Address);
    // The screen takes the code when it draws the selection.
    Str_Copy(BankModeName, BankModeOp[BankRow * 2 + BankCol]);
    return Cli_Go_On;
}

// File_Path and File_Name of a host file, as the selector would leave them.
int Choose_File(const char* host_file) {
    // Room for a directory of a STRING's 80 characters, a backslash and an 8.3 name.
    char dos_path[96];
    switch (Disk_Dos_Path(dos_path, sizeof dos_path, host_file)) {
    case Disk_Path_Named: break;
    case Disk_Path_On_No_Drive: return Failure(host_file, ": on no drive");
    case Disk_Path_No_Directory: return Failure(host_file, ": no such directory");
    case Disk_Path_No_Dos_Name:
        // Only a file still to be made can lack a DOS name.
        if (Cli_Command == Cli_Send) return Failure(host_file, ": no such file");
        return Failure(host_file, ": a new file needs a DOS name (8.3) of its own");
    default: return Failure(host_file, ": its DOS directory is longer than 80 characters");
    }
    // The selector keeps a directory within a STRING too.
    if (std::strrchr(dos_path, '\\') - dos_path > 80) {
        return Failure(host_file, ": its DOS directory is longer than 80 characters");
    }
    const BYTE attributes = File_Attributes(dos_path);
    const BYTE exists = Error == 0 ? 1 : 0;
    if (exists && (attributes & Attr_Directory) != 0) return Failure(host_file, ": is a directory");
    if (!exists && Cli_Command == Cli_Send) return Failure(host_file, ": no such file");
    Str_Get_Path(File_Path, dos_path);
    Str_Get_File_Name(File_Name, dos_path);
    return Cli_Go_On;
}

void Print_Host_Text(FILE* stream, const char* dos_text) {
    char text[4 * 128];
    Disk_Host_Text(text, sizeof text, dos_text);
    std::fputs(text, stream);
}

// How the launch failed, in the transfer screen's words, with the status a
// shell gives a program it could not run.
int Launch_Failure() {
    STRING text;
    if (Error == Error_File_Not_Found || Error == Error_Path_Not_Found) {
        Get_Dir(text);
        std::fprintf(stderr, "tolvane: %s was not found in ", Transfer_Tool_Name);
        Print_Host_Text(stderr, text);
        std::fputs("\n", stderr);
        return 127;
    }
    Exec_Fault_Text(text);
    std::fprintf(stderr, "tolvane: %s could not be started: %s\n", Transfer_Tool_Name, text);
    return 126;
}

int Resolve(const char* path) {
    STRING dos_path;
    char host_path[4096];
    if (Disk_Dos_Text(dos_path, path) == 0 || Disk_Host_Path(host_path, sizeof host_path, dos_path) == 0) {
        return Failure(path, ": names no file or directory");
    }
    std::printf("%s\n", host_path);
    return 0;
}

int Transfer() {
    Load_Config();
    if (const int status = Apply_Options(); status != Cli_Go_On) return status;
    // A damaged settings file may leave the selection on the empty slot, whose
    // code is four blanks: a dump would name no type.
    if (Cli_Command == Cli_Dump && BankModeName[0] == ' ') {
        return Failure("the stored cartridge type is the empty slot: give one with --type", "");
    }
    if (const int status = Choose_File(Cli_Operand); status != Cli_Go_On) return status;
    TolvaneCtrl = Cli_Command == Cli_Dump ? 1 : 2;
    if (Build_Command() == 0) return Failure("the command line would be longer than 126 characters", "");
    if (Cli_Dry_Run) {
        Print_Host_Text(stdout, Transfer_Tool);
        Print_Host_Text(stdout, COMMAND);
        std::fputs("\n", stdout);
        return 0;
    }
    std::fflush(stdout);
    char file[96] = "";
    Str_Add_Limit(file, 95, {File_Path, "\\", File_Name, nullptr});
    Exec_Tool_File(file, Cli_Command == Cli_Dump ? "dump" : "send");
    if (Error != 0) return Failure(Cli_Operand, ": no such directory");
    Exec_Attached(Transfer_Tool, COMMAND);
    if (Error != 0) return Launch_Failure();
    // As a shell reports it: a program a signal ended gives 128 and the signal's number.
    const WORD code = Exec_Return_Code();
    if ((code >> 8) == Exec_Ended_By_Signal) return 128 + (code & 0xFF);
    return code & 0xFF;
}

}  // namespace

int Cli_Main(int argc, char** argv) {
    Cli_Reset();
    if (const int status = Parse_Arguments(argc, argv); status != Cli_Go_On) return status;
    if (Cli_Command == Cli_Resolve) return Resolve(Cli_Operand);
    Error_Driver_On();
    const int status = Transfer();
    Error_Driver_Off();
    return status;
}
