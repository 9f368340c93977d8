#include "system/launch.h"

#include <cstdio>
#include <span>
#include <string>

#include "platform/dos/dos.h"
#include "system/errors.h"
#include "system/strings.h"

// The command tail as the loader takes it: length, characters, 0Dh. One
// static block serves every launch; nothing is added to or taken from the tail.
static BYTE Exec_Tail_Block[1 + Exec_Max_Tail + 1];

// Why the last launch could not start its program, in words; empty after one
// that ran. Longer than a STRING: it may name a host program by its path.
static char Exec_Fault[Exec_Words_Size] = "";

// What the next launch names to its program beside the tail, and hands to a
// DOS tool's emulator: the file, what is done with it, the port.
static platform::dos::DosRun Exec_Tool_Dos;
static std::string Exec_Tool_Action;

// The handler that was in force before Error_Driver_On.
static platform::dos::CriticalHandler Error_Driver_Previous = nullptr;

// The screen's launch and the command line's differ only in the loader.
typedef platform::dos::Outcome (*Exec_Loader)(const char* program, const char* tail,
                                              const platform::dos::Environment& environment,
                                              const platform::dos::DosRun& dos);

// Only the launch they were named for has them.
static void Exec_Forget_Tool() {
    Exec_Tool_Dos = {};
    Exec_Tool_Action.clear();
}

static void Exec_With(Exec_Loader loader, const char* program, const char* tail) {
    Error = 0;
    int length = 0;
    while (tail[length] != 0) {
        // A tail the block cannot hold is refused: cut short it would name another file.
        if (length == Exec_Max_Tail) {
            Error = Error_Launch_Refused;
            Exec_Forget_Tool();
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

    platform::dos::Environment environment;
    if (!Exec_Tool_Dos.files.empty()) {
        environment = platform::dos::tool_environment(Exec_Tool_Dos.files.front(), Exec_Tool_Action.c_str());
    }
    const platform::dos::Outcome outcome = loader(program, text, environment, Exec_Tool_Dos);
    Exec_Forget_Tool();
    std::snprintf(Exec_Fault, sizeof Exec_Fault, "%s", outcome.words.c_str());
    const WORD dos_error = outcome.error;
    // A code the trap wrote while loading is not kept: the loader's own error wins.
    if (dos_error == platform::dos::kInvalidFunction) Error = Error_Launch_Refused;
    else if (dos_error != 0) Error = static_cast<BYTE>(dos_error + Error_Dos_Base);
}

void Exec(const char* program, const char* tail) { Exec_With(platform::dos::exec, program, tail); }

void Exec_Attached(const char* program, const char* tail) { Exec_With(platform::dos::exec_attached, program, tail); }

void Exec_Tool_File(const char* file, const char* action) {
    Error = 0;
    Exec_Forget_Tool();
    platform::dos::NamedFile named;
    // A dump is the one file a tool writes.
    File_Set_Error(platform::dos::tool_file(file, std::string(action) == "dump", named));
    if (Error != 0) return;
    Exec_Tool_Dos.files.push_back(named);
    Exec_Tool_Action = action;
}

void Exec_Tool_Host_File(const char* host_path) {
    for (platform::dos::NamedFile& named : Exec_Tool_Dos.files) {
        if (!named.written) named.host_path = host_path;
    }
}

void Exec_Tool_Bytes(const BYTE* bytes, DWORD count) {
    for (platform::dos::NamedFile& named : Exec_Tool_Dos.files) {
        if (!named.written) named.bytes = std::span<const uint8_t>(bytes, count);
    }
}

void Exec_Tool_Port(BYTE lpt) { Exec_Tool_Dos.port = lpt; }

void Exec_Dos_Emulator(const char* command, const char* named_by) {
    platform::dos::set_dos_emulator(command != nullptr ? command : "", named_by != nullptr ? named_by : "");
}

BYTE Exec_Dos_Plan(const char* program, char* emulator, BYTE* port_passes, BYTE* keys_reach) {
    const platform::dos::DosPlan plan = platform::dos::dos_plan(program);
    Str_Left(emulator, plan.emulator.c_str(), 80);
    *port_passes = plan.port_passes ? 1 : 0;
    *keys_reach = plan.keys_reach ? 1 : 0;
    return plan.dos ? 1 : 0;
}

void Exec_Ending_Words(char* dest, WORD size) { std::snprintf(dest, size, "%s", platform::dos::exit_words().c_str()); }

WORD Exec_Return_Code() {
    const platform::dos::ExitStatus status = platform::dos::exit_status();
    return static_cast<WORD>(status.how << 8 | status.code);
}

void Exec_Program_At(const char* program, const char* host_path) { platform::dos::set_program_path(program, host_path); }

void Launch_Reset_State() {
    Exec_Forget_Tool();
    Exec_Fault[0] = 0;
}

void Exec_Fault_Text(char* dest, WORD size) { std::snprintf(dest, size, "%s", Exec_Fault); }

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
