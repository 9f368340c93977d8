// tolvane watch --try FILE: the emulator on FILE now, and on the new image
// each time the file is written anew, until Ctrl+C. No cartridge and no tool:
// the loop of those who have no hardware yet.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/try.h"
#include "platform/file_watch.h"
#include "platform/stop_signals.h"
#include "system/strings.h"

namespace {

// A write counts once the writer has closed the file and left it alone this
// long, as for watch.
constexpr std::chrono::milliseconds kQuiet{200};
// The emulator on the old image gets this long to end after SIGTERM.
constexpr std::chrono::seconds kEndGrace{2};

// What leads the lines of the run in hand: the local time, then the file.
char Lead[4200];

void Lead_With(const std::string& text) {
    std::snprintf(Lead, sizeof Lead, "%s", text.c_str());
    Cli_Report_To(stdout, Lead);
}

std::string Clock_Text() {
    const std::time_t now = std::time(nullptr);
    char text[16] = "";
    if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%H:%M:%S ", local);
    return text;
}

// Ends the emulator on the old image and starts it on the file as it is
// now; returns Cli_Go_On, or the status to end the watch with when no
// emulator can be started at all.
int Run_Again(const char* host_file, platform::dos::HostProgram& emulator) {
    emulator.end(kEndGrace);
    const std::string time = Clock_Text();
    Lead_With(time);
    Cli_Image image;
    Try_Plan plan;
    // An image that cannot be tried now (half written, or no ROM) waits for the next write.
    if (Cli_Plan_Try(host_file, image, plan) != Cli_Go_On) return Cli_Go_On;
    Lead_With(time + host_file + " " + rom::grouped(image.size) + " bytes " + image.md5.substr(0, 8) + " " +
              (image.verdict.scheme.empty() ? "unknown" : image.verdict.scheme) + ": ");
    if (Cli_Dry_Run) {
        Cli_Say("dry run: ", Cli_Emulator_Line(plan).c_str());
        return Cli_Go_On;
    }
    if (const int status = Cli_Start_Emulator(plan, emulator); status != Cli_Go_On) return status;
    Cli_Say(Cli_Emulator_Line(plan).c_str(), "");
    return Cli_Go_On;
}

}  // namespace

int Cli_Watch_Try(const char* host_file) {
    platform::StopSignals stop;
    std::string error;
    const std::unique_ptr<platform::FileWatch> watch = platform::FileWatch::open(host_file, error);
    if (!watch) return Cli_Failure(host_file, (": " + error).c_str());
    platform::dos::HostProgram emulator;
    int status = Run_Again(host_file, emulator);
    while (status == Cli_Go_On && !stop.requested()) {
        switch (watch->next(kQuiet, stop)) {
        case platform::FileWatch::Wake::written: status = Run_Again(host_file, emulator); break;
        case platform::FileWatch::Wake::stop: break;
        case platform::FileWatch::Wake::directory_gone:
            emulator.end(kEndGrace);
            Lead_With(Clock_Text());
            return Cli_Failure(host_file, ": its directory is gone: the watch ends");
        }
    }
    emulator.end(kEndGrace);
    // Asked to stop, the watch ended as asked.
    return status == Cli_Go_On ? 0 : status;
}
