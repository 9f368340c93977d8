// The commands of the command line, each in a file of its own, and the table
// that names them for the parser and the usage text.
#pragma once

#include "system/types.h"

struct Cli_Command {
    const char* name;
    const char* operand;          // how the usage names the operand, or null for none
    const char* operand_missing;  // the line when the operand is missing
    BYTE takes_options;           // 1: the settings' options apply to it
    const char* summary;
    int (*run)(const char* operand);  // returns the exit status
};

extern const Cli_Command kCliCommands[];
extern const BYTE kCliCommandCount;

int Cli_Send(const char* file);
int Cli_Dump(const char* file);
int Cli_Resolve(const char* dos_path);
