#include "system/launch.h"

#include "platform/dos/dos.h"
#include "system/errors.h"

// The command tail as the loader takes it: length, characters, 0Dh. One
// static block serves every launch; nothing is added to or taken from the tail.
static BYTE Exec_Tail_Block[128];
static const int Exec_Max_Tail = 126;

// The handler that was in force before Error_Driver_On.
static platform::dos::CriticalHandler Error_Driver_Previous = nullptr;

// Fills the tail block and gives its text back in `text`; 0 when the tail is
// longer than the block holds, since cut short it would name another file.
static BYTE Exec_Fill_Tail(const char* tail, char* text) {
    int length = 0;
    while (tail[length] != 0) {
        if (length == Exec_Max_Tail) return 0;
        Exec_Tail_Block[1 + length] = static_cast<BYTE>(tail[length]);
        ++length;
    }
    Exec_Tail_Block[0] = static_cast<BYTE>(length);
    Exec_Tail_Block[1 + length] = 0x0D;
    for (int i = 0; i < length; ++i) text[i] = static_cast<char>(Exec_Tail_Block[1 + i]);
    text[length] = 0;
    return 1;
}

// A code the trap wrote while loading is not kept: the loader's own error wins.
static void Exec_Set_Error(WORD dos_error) {
    if (dos_error == platform::dos::kInvalidFunction) Error = Error_Launch_Refused;
    else if (dos_error != 0) Error = static_cast<BYTE>(dos_error + Error_Dos_Base);
}

void Exec(const char* program, const char* tail) {
    Error = 0;
    char text[Exec_Max_Tail + 1];
    if (Exec_Fill_Tail(tail, text) == 0) {
        Error = Error_Launch_Refused;
        return;
    }
    Exec_Set_Error(platform::dos::exec(program, text));
}

WORD Exec_Attached(const char* program, const char* tail) {
    Error = 0;
    char text[Exec_Max_Tail + 1];
    if (Exec_Fill_Tail(tail, text) == 0) {
        Error = Error_Launch_Refused;
        return 0;
    }
    int status = 0;
    Exec_Set_Error(platform::dos::exec_attached(program, text, status));
    return static_cast<WORD>(status);
}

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
