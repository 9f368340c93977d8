// tolvane resolve DOSPATH: the host path behind a DOS path, aliases included.
#include <cstdio>

#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "system/drives.h"
#include "system/types.h"

int Cli_Resolve(const char* path) {
    STRING dos_path;
    char host_path[4096];
    if (Disk_Dos_Text(dos_path, path) == 0 || Disk_Host_Path(host_path, sizeof host_path, dos_path) == 0) {
        return Cli_Failure(path, ": names no file or directory");
    }
    std::printf("%s\n", host_path);
    return 0;
}
