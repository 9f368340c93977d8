#include "app/cli/report.h"

#include "app/cli/usage.h"
#include "system/drives.h"

void Cli_Say(const char* what, const char* detail) { std::fprintf(stderr, "tolvane: %s%s\n", what, detail); }

int Cli_Usage_Error(const char* what, const char* detail) {
    Cli_Say(what, detail);
    Cli_Print_Usage(stderr);
    return 2;
}

int Cli_Failure(const char* what, const char* detail) {
    Cli_Say(what, detail);
    return 1;
}

void Cli_Print_Host_Text(std::FILE* stream, const char* dos_text) {
    char text[4 * 1200];  // a launch fault's line, each character up to four bytes
    Disk_Host_Text(text, sizeof text, dos_text);
    std::fputs(text, stream);
}
