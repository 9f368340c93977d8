#include "app/cli/report.h"

#include "app/cli/usage.h"
#include "system/drives.h"

namespace {

std::FILE* Report_Stream = nullptr;  // null: standard error
const char* Report_Lead = "tolvane: ";

}  // namespace

void Cli_Report_To(std::FILE* stream, const char* lead) {
    Report_Stream = stream;
    Report_Lead = lead;
}

void Cli_Say(const char* what, const char* detail) {
    std::FILE* stream = Report_Stream ? Report_Stream : stderr;
    std::fprintf(stream, "%s%s%s\n", Report_Lead, what, detail);
    std::fflush(stream);
}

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
