// The emulator run from the screen: on a cleared screen, as the transfer
// tool runs, and the screen under it back as it was when it ends.
#include <cstdio>
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "dialogs/emulator.h"
#include "dialogs/romfile.h"
#include "platform/dos/host_exec.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"

namespace {

// The page that keeps the screen under the run: page 7 may already keep the
// main screen under the file selector.
constexpr BYTE kSavePage = 6;

void Say_Line(const std::string& text, BYTE ink) {
    DOS_Ink = ink;
    DOS_Paper = 0;
    if (DOS_Get_Curs_X() != 0) DOS_Print({"\n\r", nullptr});
    DOS_Print_Wrapped(text.c_str());  // names in it drive nothing
    DOS_Ink = 15;
}

// The emulator's command line as the echo shows it, in the PC's characters.
void Echo(const Try_Plan& plan) {
    std::string line = Emulator_Program();
    for (const std::string& arg : plan.args) line += " " + arg;
    char shown[1024];
    Disk_Shown_Text(shown, sizeof shown, line.c_str());
    Say_Line(shown, 15);
}

// Runs the emulator on the image; returns 1 when a line waits to be read.
BYTE Run_On_Image(const char* file) {
    STRING name;
    Get_Long_Name(name, file);
    const BYTE named = Error == 0 ? 1 : 0;
    const Image image = Read_Image(file);
    char host_file[4096];
    if (named == 0 || (image.result != Image_File && image.result != Image_Too_Large) ||
        Disk_Host_Path(host_file, sizeof host_file, file) == 0) {
        Say_Line(std::string(file) + " cannot be read: nothing was tried.", 12);
        return 1;
    }
    // The host's name with its own characters carries the tags the shown one may have lost.
    char host_name[1024];
    const std::string path = host_file;
    std::snprintf(host_name, sizeof host_name, "%s", path.substr(path.rfind('/') + 1).c_str());
    const Try_Plan plan = Try_Plan_For(image.verdict, name, host_name, host_file);
    if (!plan.refusal.empty()) {
        Say_Line(plan.refusal + ".", 12);
        return 1;
    }
    // Its lines would come over the screen from an emulator that never ends.
    if (const std::string refusal = Emulator_No_Display(); !refusal.empty()) {
        Say_Line(refusal + ": nothing was tried.", 12);
        return 1;
    }
    Echo(plan);
    if (!plan.note.empty()) Say_Line(plan.note + ".", 14);
    const platform::dos::Outcome launched = platform::dos::exec_host(Emulator_Program(), plan.args);
    if (!launched.ok()) {
        Say_Line(Emulator_Fault(launched.error, launched.words), 12);
        return 1;
    }
    const std::string ending = Emulator_Ending(platform::dos::exit_status());
    if (ending.empty()) return 0;
    Say_Line(ending, 12);
    return 1;
}

}  // namespace

void Try_On_Screen(const char* file) {
    const BYTE ink = DOS_Ink;
    const BYTE paper = DOS_Paper;
    const BYTE shown = MS;
    if (shown) DOS_Mouse_Off();
    DOS_Copy_Page(kSavePage, DOS_Get_Page());
    Clear_For_Program();
    if (Run_On_Image(file) == 1) {
        Wait_Continue_Key();
    }
    DOS_Copy_Page(DOS_Get_Page(), kSavePage);
    DOS_Ink = ink;
    DOS_Paper = paper;
    if (shown) DOS_Mouse_On();
}
