#include "system/launch.h"

#include <string>

#include "platform/dos/dos.h"
#include "system/errors.h"
#include "system/strings.h"

// The command tail as the loader takes it: length, characters, 0Dh. One
// static block serves every launch; nothing is added to or taken from the tail.
static BYTE Exec_Tail_Block[1 + Exec_Max_Tail + 1];

// Why the last launch could not start its program, in words; empty after one that ran.
static STRING Exec_Fault = "";

// What the next launch names to its program beside the tail.
static platform::dos::Environment Exec_Tool_Environment;

// The handler that was in force before Error_Driver_On.
static platform::dos::CriticalHandler Error_Driver_Previous = nullptr;

// The screen's launch and the command line's differ only in the loader.
typedef platform::dos::Outcome (*Exec_Loader)(const char* program, const char* tail,
                                              const platform::dos::Environment& environment);

static void Exec_With(Exec_Loader loader, const char* program, const char* tail) {
    Error = 0;
    int length = 0;
    while (tail[length] != 0) {
        // A tail the block cannot hold is refused: cut short it would name another file.
        if (length == Exec_Max_Tail) {
            Error = Error_Launch_Refused;
            Exec_Tool_Environment.clear();
            return;
        }
        Exec_Tail_Block[1 + length] = static_cast<BYTE>(tail[length]);
        ++length;
    }
    Exec_Tail_Block[0] = static_cast<BYTE>(length);
    Exec_Tail_Block[1 + length] = 0x0D;

    char text[Exec_Max_Tail + 1];
    for (int i = 0; i < length; ++i) text[i] = static_cast<char>(Exec_Tail_Block[1 + i]);
    text[length] = 0;

    const platform::dos::Outcome outcome = loader(program, text, Exec_Tool_Environment);
    Exec_Tool_Environment.clear();
    Str_Left(Exec_Fault, outcome.words.c_str(), 80);
    const WORD dos_error = outcome.error;
    // A code the trap wrote while loading is not kept: the loader's own error wins.
    if (dos_error == platform::dos::kInvalidFunction) Error = Error_Launch_Refused;
    else if (dos_error != 0) Error = static_cast<BYTE>(dos_error + Error_Dos_Base);
}

void Exec(const char* program, const char* tail) { Exec_With(platform::dos::exec, program, tail); }

void Exec_Attached(const char* program, const char* tail) { Exec_With(platform::dos::exec_attached, program, tail); }

void Exec_Tool_File(const char* file, const char* action) {
    Error = 0;
    Exec_Tool_Environment.clear();
    File_Set_Error(platform::dos::tool_environment(file, action, Exec_Tool_Environment));
}

void Exec_Tool_Host_File(const char* host_path) {
    for (std::string& entry : Exec_Tool_Environment) {
        if (entry.rfind("TOLVANE_FILE=", 0) == 0) entry = std::string("TOLVANE_FILE=") + host_path;
    }
}

WORD Exec_Return_Code() {
    const platform::dos::ExitStatus status = platform::dos::exit_status();
    return static_cast<WORD>(status.how << 8 | status.code);
}

void Exec_Program_At(const char* program, const char* host_path) { platform::dos::set_program_path(program, host_path); }

void Launch_Reset_State() {
    Exec_Tool_Environment.clear();
    Exec_Fault[0] = 0;
}

void Exec_Fault_Text(char* dest) { Str_Copy(dest, Exec_Fault); }

void Exec_Signal_Name(char* dest, BYTE signal) { Str_Left(dest, platform::dos::signal_name(signal).c_str(), 80); }

void Error_Driver_On() {
    Error_Driver_Previous = platform::dos::critical_handler();
    platform::dos::set_critical_handler(Error_Driver);
}

void Error_Driver_Off() { platform::dos::set_critical_handler(Error_Driver_Previous); }

BYTE Error_Driver(BYTE device_error) {
    Error = static_cast<BYTE>(device_error + Error_Device_Base);
    // No retry, no prompt: the call fails with an error of its own.
    return platform::dos::kCriticalFail;
}
