// The emulator that runs an image before it is flashed: which program, what
// it is given for an image, why an image is not tried, and the run from the
// screen (the selector's key and the main screen's).
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "rom/rom.h"
#include "system/types.h"

// The emulator: the host program TOLVANE_EMULATOR or --emulator names
// (`named_by` says which), or with an empty one stella along PATH.
void Emulator_At(const char* program, const char* named_by);
const char* Emulator_Program();
// Its name for the lines about it: "stella", or the named program's file name.
std::string Emulator_Name();

// What trying an image comes to.
struct Try_Plan {
    std::string refusal;            // the line that refuses it; empty when it runs
    std::string note;               // a line to say before it runs, or empty
    std::vector<std::string> args;  // after the program's name: -bs, -format, the file
};
// `shown_name` names the image in the lines, `host_name` is the host's own
// name (whose tags tell the TV format) and `host_file` the path the emulator
// opens. A 7800 image and a file that is no ROM are refused; an image whose
// scheme only its size chose runs without -bs, as does one whose scheme cannot
// be told, with a note that the emulator decides.
Try_Plan Try_Plan_For(const rom::Verdict& verdict, const char* shown_name, const char* host_name,
                      const char* host_file);

// Why the emulator is not started at all, as one line: no display to show
// its window on. Empty when there is one.
std::string Emulator_No_Display();

// Why the emulator could not be started, as one line, from the launch's DOS
// error and words.
std::string Emulator_Fault(WORD error, const std::string& words);

// What the emulator's end deserves to have said ("stella ended with status
// 3"), or nothing for status 0.
std::string Emulator_Ending(const platform::dos::ExitStatus& ended);

// From the screen: runs the emulator on the image at the DOS path `file` on
// a cleared screen and puts the screen back as it was when it ends; a line
// that says why it did not run, or how it failed, waits for a key first.
void Try_On_Screen(const char* file);
