#include "app/cli/report.h"

#include <cstdio>
#include <ctime>

#include "system/drives.h"

namespace {

// Room for a host path of the longest the host takes, every byte escaped.
char Shown[4 * 4096 + 1];
std::FILE* Report_Stream = nullptr;  // null: standard error
const char* Report_Lead = "tolvane: ";
char Watch_Lead[4200];  // the time and a host path, with room to spare

}  // namespace

void Cli_Report_To(std::FILE* stream, const char* lead) {
    Report_Stream = stream;
    Report_Lead = lead;
}

void Cli_Watch_Lead(const std::string& lead) {
    std::snprintf(Watch_Lead, sizeof Watch_Lead, "%s", lead.c_str());
    Cli_Report_To(stdout, Watch_Lead);
}

std::string Cli_Clock_Text() {
    const std::time_t now = std::time(nullptr);
    char text[16] = "";
    if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S ", local);
    return text;
}

void Cli_Say(const char* what, const char* detail) {
    std::FILE* stream = Report_Stream ? Report_Stream : stderr;
    Cli_Print_Shown(stream, Report_Lead);
    Cli_Print_Shown(stream, what);
    Cli_Print_Shown(stream, detail);
    std::fputs("\n", stream);
    std::fflush(stream);
}

int Cli_Usage_Error(const char* what, const char* detail) {
    Cli_Say(what, detail);
    std::FILE* stream = Report_Stream ? Report_Stream : stderr;
    std::fputs("Try 'tolvane --help'.\n", stream);
    std::fflush(stream);
    return 2;
}

int Cli_Failure(const char* what, const char* detail) {
    Cli_Say(what, detail);
    return 1;
}

void Cli_Print_Shown(std::FILE* stream, const char* host_text) {
    Disk_Printable_Text(Shown, sizeof Shown, host_text);
    std::fputs(Shown, stream);
}

void Cli_Print_Host_Text(std::FILE* stream, const char* dos_text) {
    char text[4 * 1200];  // a launch fault's line, each character up to four bytes
    Disk_Host_Text(text, sizeof text, dos_text);
    Cli_Print_Shown(stream, text);
}
