// The command line's runs of the emulator, shared by try and watch --try.
#pragma once

#include "dialogs/emulator.h"
#include "dialogs/romfile.h"
#include "platform/dos/host_exec.h"

// Reads the host file and plans its run: Cli_Go_On with `plan` filled (and
// its note said), or the status after the line that says why it is not run;
// Cli_Try_Locked, without a line, for a file a writer holds.
int Cli_Plan_Try(const char* host_file, Image& image, Try_Plan& plan);
constexpr int Cli_Try_Locked = -3;
// Starts the emulator as planned: Cli_Go_On, or after the line that says
// why it could not, 127 for an emulator not found and 126 for one that does not start.
int Cli_Start_Emulator(const Try_Plan& plan, platform::dos::HostProgram& emulator,
                       platform::dos::HostProgram::Output output = platform::dos::HostProgram::Output::shared);
// The last lines of what an emulator started with Output::kept printed,
// indented under the line about its end; nothing when it printed nothing.
void Cli_Print_Emulator_Output(const platform::dos::HostProgram& emulator);
// How an emulator that ran ended, as a shell gives it: its status, or 128
// and the signal's number.
int Cli_Emulator_Status(const platform::dos::HostProgram& emulator);
// The emulator's command line, for a dry run and the watch's lines.
std::string Cli_Emulator_Line(const Try_Plan& plan);

