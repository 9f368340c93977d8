// tolvane dump FILE: the screen's Cart Dumping without the screen.
#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "app/settings.h"

int Cli_Dump(const char* file) {
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    // A damaged settings file may leave the selection on the empty slot, whose
    // code is four blanks: a dump would name no type.
    if (BankModeName[0] == ' ') return Cli_Failure("the stored cartridge type is the empty slot: give one with --type", "");
    return Cli_Transfer(1, file);
}
