// The command line's two tables, for the parser and the usage text: the
// commands, each in a file of its own, and the options of the command line
// itself, which change no setting.
#pragma once

#include "system/types.h"

// Which options a command takes, as bits of Cli_Command::options: the
// settings' options (--type, --port, ...) by the transfer they change, and
// each option of the command line itself by its own bit (Cli_Run_Option::bit).
// Any other option is refused: it would change nothing the command does.
// -h/--help and --version go with every command.
enum Cli_Takes : WORD {
    Cli_Takes_Send_Settings = 1 << 0,  // the options that change a send's tail
    Cli_Takes_Dump_Settings = 1 << 1,  // those that change a dump's
    Cli_Takes_Tool = 1 << 2,
    Cli_Takes_Dry_Run = 1 << 3,
    Cli_Takes_Force = 1 << 4,
    Cli_Takes_Json = 1 << 5,
    Cli_Takes_Once = 1 << 6,
    Cli_Takes_Emulator = 1 << 7,
    Cli_Takes_Try = 1 << 8,
};
constexpr WORD Cli_Takes_Settings = Cli_Takes_Send_Settings | Cli_Takes_Dump_Settings;
// What a transfer takes beside its settings: send and dump, and watch on top of them.
constexpr WORD Cli_Takes_Transfer = Cli_Takes_Tool | Cli_Takes_Dry_Run | Cli_Takes_Force;

// The Cli_Takes bits a setting's option goes with: the transfers it changes.
struct Option_Word;
WORD Cli_Setting_Bits(const Option_Word& word);

struct Cli_Command {
    const char* name;             // as typed, or as the usage names a form of another ("watch --try")
    const char* operand;          // how the usage names the operand, or null for none
    const char* operand_missing;  // the line when the operand is missing
    WORD options;                 // the Cli_Takes bits of the options it takes
    const char* summary;
    int (*run)(const char* operand);  // returns the exit status
    BYTE many;  // 1: one operand or more, each run in turn; the worst status is the program's
    WORD form = 0;  // the Cli_Takes bits of the options its name holds ("watch --try"): taken, never listed
};

extern const Cli_Command kCliCommands[];
extern const BYTE kCliCommandCount;

struct Cli_Run_Option {
    const char* name;    // without the leading --
    const char* value;   // what --help shows for its value, or null for a flag
    BYTE* flag;          // a flag: set to 1 when given
    const char** text;   // an option with a value: the value given
    const char* help;
    WORD bit;            // its Cli_Takes bit
};
extern const Cli_Run_Option kCliRunOptions[];
extern const BYTE kCliRunOptionCount;

extern BYTE Cli_Dry_Run;
extern BYTE Cli_Force;
extern BYTE Cli_Json;
extern BYTE Cli_Once;
extern const char* Cli_Tool;  // the tool's host file by --tool, or null
extern const char* Cli_Dos;   // a DOS tool's emulator by --dos, or null
extern const char* Cli_Emulator;  // the emulator by --emulator, or null
extern BYTE Cli_Watch_Tries;      // watch --try: the emulator instead of a send

int Cli_Send(const char* file);
int Cli_Dump(const char* file);
int Cli_Resolve(const char* dos_path);
int Cli_Info(const char* file);
int Cli_Watch(const char* file);
int Cli_Watch_Try(const char* file);  // watch --try
int Cli_Try(const char* file);
int Cli_Settings(const char*);
int Cli_Types(const char*);
