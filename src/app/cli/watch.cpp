// tolvane watch FILE: send FILE now and again each time it is written anew,
// a line for each send, until Ctrl+C. The settings are read from TOLVANE.CFG
// once, at the start, and never written.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/image.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "app/cli/try.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "dialogs/selector.h"
#include "platform/file_watch.h"
#include "platform/stop_signals.h"
#include "rom/rom.h"
#include "system/drives.h"
#include "system/launch.h"
#include "system/strings.h"

namespace {

// A write counts once the writer has closed the file and left it alone this long.
constexpr std::chrono::milliseconds kQuiet{200};

// "4,096".
std::string Grouped(unsigned long long n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// "12:04:31 ", the local time.
std::string Clock_Text() {
    const std::time_t now = std::time(nullptr);
    char text[16] = "";
    if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S ", local);
    return text;
}

// How a tool that ran ended, in the transfer screen's words.
std::string Ending() {
    const WORD code = Exec_Return_Code();
    if ((code >> 8) == Exec_Ended_By_Signal) {
        STRING name;
        Exec_Signal_Name(name, static_cast<BYTE>(code & 0xFF));
        return std::string(Transfer_Tool_Name) + " was ended by signal " + std::to_string(code & 0xFF) + " (" + name + ")";
    }
    if ((code & 0xFF) == 0) return "sent";
    return std::string(Transfer_Tool_Name) + " ended with status " + std::to_string(code & 0xFF);
}

// What leads the lines of the send in hand.
char Lead[4200];

void Lead_With(const std::string& text) {
    std::snprintf(Lead, sizeof Lead, "%s", text.c_str());
    Cli_Report_To(stdout, Lead);
}

// One send and its line; returns its status as send would.
int Send_Once(const char* file) {
    const std::string time = Clock_Text();
    Lead_With(time);
    // The file, the directory and its DOS name may all have changed since the last send.
    if (const int status = Cli_Choose_File(2, file); status != Cli_Go_On) return status;
    char dos_path[96] = "";
    Str_Add_Limit(dos_path, 95, {File_Path, "\\", File_Name, nullptr});
    Cli_Image image;
    if (const char* why = Cli_Read_Image(dos_path, File_Name, image)) return Cli_Failure(file, why);
    const rom::Verdict& v = image.verdict;
    Lead_With(time + file + " " + Grouped(image.size) + " bytes " + image.md5.substr(0, 8) + " " +
              (v.type.empty() ? "unknown" : v.type) + ": ");
    // As send checks: --type auto takes the detected type, a type the image
    // contradicts skips the send unless --force.
    if (!Cli_Dry_Run || Cli_Type_Auto) {
        if (const int status = Cli_Check_Image(file); status != Cli_Go_On) return status;
    }
    const int status = Cli_Run_Tool(2, file);
    if (Cli_Tool_Ran) Cli_Say(Cli_Dry_Run ? "dry run" : Ending().c_str(), "");
    return status;
}

}  // namespace

int Cli_Watch(const char* file) {
    if (Cli_Watch_Tries) return Cli_Watch_Try(file);
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    platform::StopSignals stop;
    std::string error;
    const std::unique_ptr<platform::FileWatch> watch = platform::FileWatch::open(file, error);
    if (!watch) return Cli_Failure(file, (": " + error).c_str());
    int status = Cli_Once ? 0 : Send_Once(file);
    while (!stop.requested()) {
        switch (watch->next(kQuiet, stop)) {
        case platform::FileWatch::Wake::written:
            status = Send_Once(file);
            if (Cli_Once) return status;
            break;
        case platform::FileWatch::Wake::stop: break;
        case platform::FileWatch::Wake::directory_gone:
            Lead_With(Clock_Text());
            return Cli_Failure(file, ": its directory is gone: the watch ends");
        }
    }
    // Asked to stop: whatever the last send gave, the watch ended as asked.
    return 0;
}
