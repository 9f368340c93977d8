// The command line's entry: one table of the commands, one parser, and each
// command in a file of its own.
#include "app/cli.h"

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/transfer.h"
#include "dialogs/emulator.h"
#include "system/launch.h"

const Cli_Command kCliCommands[] = {
    {"send", "FILE", "the command needs a FILE", 1, "send FILE to the development system", Cli_Send, 0},
    {"dump", "FILE", "the command needs a FILE", 1, "dump the cartridge into FILE", Cli_Dump, 0},
    {"resolve", "DOSPATH", "resolve needs a DOS path", 0, "print the host path a DOS path names", Cli_Resolve, 0},
    {"info", "FILE...", "info needs a FILE", 0, "tell what each ROM image FILE is", Cli_Info, 1},
    {"watch", "FILE", "the command needs a FILE", 1, "send FILE now and each time it is written anew", Cli_Watch, 0},
    {"try", "FILE", "the command needs a FILE", 0, "run FILE in the emulator with its scheme", Cli_Try, 0},
    {"settings", nullptr, nullptr, 1, "print the settings in force", Cli_Settings, 0},
    {"types", nullptr, nullptr, 0, "list the cartridge types", Cli_Types, 0},
};
const BYTE kCliCommandCount = sizeof kCliCommands / sizeof kCliCommands[0];

BYTE Cli_Dry_Run = 0;
BYTE Cli_Force = 0;
BYTE Cli_Json = 0;
BYTE Cli_Once = 0;
const char* Cli_Tool = nullptr;
const char* Cli_Emulator = nullptr;
BYTE Cli_Watch_Tries = 0;
const Cli_Run_Option kCliRunOptions[] = {
    {"tool", "PATH", nullptr, &Cli_Tool, "run this host file as the transfer tool"},
    {"dry-run", nullptr, &Cli_Dry_Run, nullptr, "print the command line instead of running it"},
    {"force", nullptr, &Cli_Force, nullptr, "dump over a file; send an image refused"},
    {"json", nullptr, &Cli_Json, nullptr, "info: one JSON object per file"},
    {"once", nullptr, &Cli_Once, nullptr, "watch: wait for the next change, send once and end with its status"},
    {"emulator", "PATH", nullptr, &Cli_Emulator, "run this host program as the emulator (try, watch --try)"},
    {"try", nullptr, &Cli_Watch_Tries, nullptr, "watch: run FILE in the emulator on each change, send nothing"},
};
const BYTE kCliRunOptionCount = sizeof kCliRunOptions / sizeof kCliRunOptions[0];

int Cli_Main(int argc, char** argv) {
    Cli_Report_To(nullptr, "tolvane: ");
    if (const int status = Cli_Parse(argc, argv); status != Cli_Go_On) return status;
    if (Cli_Tool != nullptr) Transfer_Tool_At(Cli_Tool, "--tool");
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
    Cli_Report_To(nullptr, "tolvane: ");
    return status;
}
