// tolvane send FILE: the screen's Send File without the screen.
#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/image.h"
#include "app/cli/tool.h"

int Cli_Send(const char* file) {
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    Image image;
    if (const int status = Cli_Choose_File(2, file, image); status != Cli_Go_On) return status;
    // A dry run shows the line as it would run, as a dump's does, without the check.
    if (!Cli_Dry_Run) {
        if (const int status = Cli_Check_Read(file, image); status != Cli_Go_On) return status;
        if (const int status = Cli_Check_Image(image); status != Cli_Go_On) return status;
    }
    return Cli_Run_Tool(2, file, image.path, nullptr, &image);
}
