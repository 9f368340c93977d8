// tolvane watch --try FILE: the emulator on FILE now, and on the new image
// each time the file is written anew, until Ctrl+C. No cartridge and no tool:
// the loop of those who have no hardware yet. With --once: the emulator on
// the next write, and the watch ends with its status.
#include <chrono>
#include <memory>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/image.h"
#include "app/cli/report.h"
#include "app/cli/try.h"
#include "app/cli/watch_lock.h"
#include "dialogs/emulator.h"
#include "platform/file_watch.h"
#include "platform/private_copy.h"
#include "platform/stop_signals.h"
#include "system/strings.h"

namespace {

// As for watch: a file created while its writer could not be seen counts
// once it is left alone this long, and a lock is looked at again this often.
constexpr std::chrono::milliseconds kQuiet{200};
// The emulator on the old image gets this long to end after SIGTERM.
constexpr std::chrono::seconds kEndGrace{2};

// Whether the last Run_Again started the emulator (or, in a dry run, said how).
bool Tried = false;

// Ends the emulator on the old image and starts it on the file as it is
// now; returns Cli_Go_On, or the status to end the watch with when no
// emulator can be started at all. A file a writer holds is looked at again.
int Run_Again(const char* host_file, platform::FileWatch& watch, platform::dos::HostProgram& emulator) {
    emulator.end(kEndGrace);
    Tried = false;
    const std::string time = Cli_Clock_Text();
    Cli_Watch_Lead(time);
    Image image;
    Try_Plan plan;
    const int planned = Cli_Plan_Try(host_file, image, plan);
    if (planned == Cli_Try_Locked) {
        Cli_Lock_Met(watch, kQuiet, host_file, "tried once it is free");
        return Cli_Go_On;
    }
    Cli_Lock_Over();
    // An image that cannot be tried now (half written, or no ROM) waits for the next write.
    if (planned != Cli_Go_On) return Cli_Go_On;
    Cli_Watch_Lead(time + Cli_Image_Words(host_file, image));
    if (Cli_Dry_Run) {
        Cli_Say("dry run: ", Cli_Emulator_Line(plan).c_str());
        Tried = true;
        return Cli_Go_On;
    }
    // Its own words (an audio driver's, a renderer's) stay out of the watch's lines, unless it fails.
    if (const int status = Cli_Start_Emulator(plan, emulator, platform::dos::HostProgram::Output::kept);
        status != Cli_Go_On) {
        return status;
    }
    Cli_Say(Cli_Emulator_Line(plan).c_str(), "");
    Tried = true;
    return Cli_Go_On;
}

// The emulator ended by itself (the user closed it): one line, with what it
// printed when it failed, and the next write starts it again.
void Say_Ended(const char* host_file, const platform::dos::HostProgram& emulator) {
    std::string ending = Emulator_Ending(emulator.ended());
    const bool failed = !ending.empty();
    if (!failed) ending = Emulator_Name() + " ended";
    Cli_Watch_Lead(Cli_Clock_Text() + host_file + ": ");
    Cli_Say(ending.c_str(), ": it starts again at the next write");
    if (failed) Cli_Print_Emulator_Output(emulator);
}

// --once: the emulator started on the next write runs to its end, and its
// status is the watch's (with what it printed, when it failed); a stop asked
// of us alone ends it too.
int Run_To_End(const platform::StopSignals& stop, platform::dos::HostProgram& emulator) {
    if (Cli_Dry_Run) return 0;
    if (!emulator.wait(stop.descriptor())) {
        emulator.end(kEndGrace);
        return Cli_Emulator_Status(emulator);
    }
    const int status = Cli_Emulator_Status(emulator);
    if (status != 0) Cli_Print_Emulator_Output(emulator);
    return status;
}

}  // namespace

int Cli_Watch_Try(const char* host_file) {
    // Said once, before the watch: no write would bring a display.
    if (const std::string refusal = Emulator_No_Display(); !refusal.empty() && !Cli_Dry_Run) {
        return Cli_Failure(refusal.c_str(), "");
    }
    if (!Cli_Dry_Run) platform::remove_abandoned_private_copies();
    platform::StopSignals stop;
    std::string error;
    const std::unique_ptr<platform::FileWatch> watch = platform::FileWatch::open(host_file, error);
    if (!watch) return Cli_Failure(host_file, (": " + error).c_str());
    platform::dos::HostProgram emulator;
    int status = Cli_Once ? Cli_Go_On : Run_Again(host_file, *watch, emulator);
    while (status == Cli_Go_On && !stop.requested()) {
        // Asleep until a write or the emulator's end, whichever comes first.
        switch (watch->next(kQuiet, stop, emulator.end_descriptor())) {
        case platform::FileWatch::Wake::written:
            status = Run_Again(host_file, *watch, emulator);
            if (status == Cli_Go_On && Cli_Once && Tried) return Run_To_End(stop, emulator);
            break;
        case platform::FileWatch::Wake::stop: break;
        case platform::FileWatch::Wake::also_ready:
            if (!emulator.running()) Say_Ended(host_file, emulator);
            break;
        case platform::FileWatch::Wake::replaced:
            // Said once; the emulator goes on with the image it has until a file is written there again.
            Cli_Watch_Lead(Cli_Clock_Text());
            Cli_Failure(host_file, (": is now " + watch->replaced_by() + ", not a file: nothing is tried until one is written").c_str());
            break;
        case platform::FileWatch::Wake::directory_gone:
            emulator.end(kEndGrace);
            Cli_Watch_Lead(Cli_Clock_Text());
            return Cli_Failure(host_file, ": its directory is gone: the watch ends");
        }
    }
    emulator.end(kEndGrace);
    // Asked to stop, the watch ended as asked.
    return status == Cli_Go_On ? 0 : status;
}
