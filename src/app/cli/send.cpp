// tolvane send FILE: the screen's Send File without the screen.
#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/tool.h"

int Cli_Send(const char* file) {
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    return Cli_Transfer(2, file);
}
