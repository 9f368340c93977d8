// One parser for the arguments of every command: the command word, its
// operand, the options that change the settings for this run (from the
// screen's option table) and the command line's own options.
#pragma once

#include "app/cli/commands.h"
#include "system/types.h"

// A step's answer: go on, or end the program with this status.
constexpr int Cli_Go_On = -1;

extern const Cli_Command* Cli_Chosen;  // null until a command word is read
extern const char* Cli_Operand;  // the first operand
// Every operand in order: one at most, or more for a command that takes many;
// a command without an operand is run once, with none.
int Cli_Operand_Count();
const char* Cli_Operand_At(int index);

// Reads the arguments; returns Cli_Go_On, or the status to end with (after
// --help, --version or bad usage, which it reports).
int Cli_Parse(int argc, char** argv);

// Lays the options given over the settings loaded, under the screen's rules:
// switching Dev OS on sets what it locks, and what it locks cannot be given.
int Cli_Apply_Options();
// Whether any option that changes a setting was given.
BYTE Cli_Options_Given();
