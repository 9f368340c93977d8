// tolvane resolve DOSPATH: the host path behind a DOS path, aliases included.
#include <cstdio>

#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "system/drives.h"
#include "system/files.h"
#include "system/types.h"

int Cli_Resolve(const char* path) {
    STRING dos_path;
    char host_path[4096];
    if (Disk_Dos_Text(dos_path, path) == 0 || Disk_Host_Path(host_path, sizeof host_path, dos_path) == 0) {
        return Cli_Failure(path, ": names no file or directory");
    }
    // A script reads the name byte for byte; a person sees its control characters shown.
    if (File_Is_Console(1) == 1) {
        Cli_Print_Shown(stdout, host_path);
    } else {
        std::fputs(host_path, stdout);
    }
    std::fputs("\n", stdout);
    return 0;
}
