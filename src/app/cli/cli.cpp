// The command line's entry: one table of the commands, one parser, and each
// command in a file of its own.
#include "app/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "app/transfer.h"
#include "dialogs/emulator.h"
#include "system/launch.h"

// A new command is one row here (and its file); the options column says
// which options it takes. watch --try has a row of its own: with --try the
// watch starts the emulator instead of sending, and takes the emulator's options.
const Cli_Command kCliCommands[] = {
    {"send", "FILE", "send needs a FILE", Cli_Takes_Transfer | Cli_Takes_Send_Settings,
     "send FILE to the development system", Cli_Send, 0},
    {"dump", "FILE", "dump needs a FILE", Cli_Takes_Transfer | Cli_Takes_Dump_Settings, "dump the cartridge into FILE",
     Cli_Dump, 0},
    {"resolve", "DOSPATH", "resolve needs a DOS path", 0, "print the host path a DOS path names", Cli_Resolve, 0},
    {"info", "FILE...", "info needs a FILE", Cli_Takes_Json, "tell what each ROM image FILE is", Cli_Info, 1},
    {"watch", "FILE", "watch needs a FILE",
     Cli_Takes_Transfer | Cli_Takes_Send_Settings | Cli_Takes_Once | Cli_Takes_Try,
     "send FILE now and each time it is written anew", Cli_Watch, 0},
    {"watch --try", "FILE", "watch --try needs a FILE", Cli_Takes_Dry_Run | Cli_Takes_Once | Cli_Takes_Emulator,
     "run FILE in the emulator now and each time it is written anew; nothing is sent", Cli_Watch_Try, 0, Cli_Takes_Try},
    {"try", "FILE", "try needs a FILE", Cli_Takes_Emulator | Cli_Takes_Dry_Run, "run FILE in the emulator with its scheme",
     Cli_Try, 0},
    {"settings", nullptr, nullptr, Cli_Takes_Settings | Cli_Takes_Json, "print the settings in force", Cli_Settings, 0},
    {"types", nullptr, nullptr, Cli_Takes_Json, "list the cartridge types", Cli_Types, 0},
};
const BYTE kCliCommandCount = sizeof kCliCommands / sizeof kCliCommands[0];

BYTE Cli_Dry_Run = 0;
BYTE Cli_Force = 0;
BYTE Cli_Json = 0;
BYTE Cli_Once = 0;
const char* Cli_Tool = nullptr;
const char* Cli_Dos = nullptr;
const char* Cli_Emulator = nullptr;
BYTE Cli_Watch_Tries = 0;
const Cli_Run_Option kCliRunOptions[] = {
    {"tool", "PATH", nullptr, &Cli_Tool, "run this host file as the transfer tool", Cli_Takes_Tool},
    {"dos", "CMD", nullptr, &Cli_Dos, "run a DOS transfer tool under this DOS emulator", Cli_Takes_Tool},
    {"dry-run", nullptr, &Cli_Dry_Run, nullptr, "print the command line instead of running it", Cli_Takes_Dry_Run},
    {"force", nullptr, &Cli_Force, nullptr, "dump over a file; send an image refused", Cli_Takes_Force},
    {"json", nullptr, &Cli_Json, nullptr, "print JSON, one object a line", Cli_Takes_Json},
    {"once", nullptr, &Cli_Once, nullptr, "wait for the next change, send (or try) once and end with its status",
     Cli_Takes_Once},
    {"emulator", "PATH", nullptr, &Cli_Emulator, "run this host program as the emulator", Cli_Takes_Emulator},
    {"try", nullptr, &Cli_Watch_Tries, nullptr, "run FILE in the emulator instead of sending it", Cli_Takes_Try},
};
const BYTE kCliRunOptionCount = sizeof kCliRunOptions / sizeof kCliRunOptions[0];

namespace {

int Run_Command(int argc, char** argv) {
    Cli_Dos_Notes_Said = 0;
    if (const int status = Cli_Parse(argc, argv); status != Cli_Go_On) return status;
    if (Cli_Tool != nullptr) Transfer_Tool_At(Cli_Tool, "--tool");
    if (Cli_Dos != nullptr) Exec_Dos_Emulator(Cli_Dos, "--dos");
    if (Cli_Emulator != nullptr) Emulator_At(Cli_Emulator, "--emulator");
    // A disk that fails is answered by failing the call, never by a question
    // on a screen nobody sees.
    Error_Driver_On();
    int status = 0;
    for (int i = 0; i < Cli_Operand_Count(); ++i) {
        const int one = Cli_Chosen->run(Cli_Operand_At(i));
        if (one > status) status = one;
    }
    Error_Driver_Off();
    return status;
}

// A script that reads what a command printed (into a file on a full disk)
// must not be told that all went well when it did not all get there.
int Output_Checked(int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout)) return status;
    Cli_Say("write error", error != 0 ? (std::string(": ") + std::strerror(error)).c_str() : "");
    return status > 2 ? status : 2;
}

}  // namespace

int Cli_Main(int argc, char** argv) {
    Cli_Report_To(nullptr, "tolvane: ");
    const int status = Run_Command(argc, argv);
    Cli_Report_To(nullptr, "tolvane: ");
    return Output_Checked(status);
}
