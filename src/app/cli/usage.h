// The usage text, from the table of commands, the screen's option table and
// the command line's own options.
#pragma once

#include <cstdio>

#include "app/cli/commands.h"

// Every command with its summary, every option with the commands that take it.
void Cli_Print_Usage(std::FILE* stream);
// One command's usage and the options it takes, for "tolvane COMMAND --help".
void Cli_Print_Command_Usage(std::FILE* stream, const Cli_Command& command);
