// The usage text, from the table of commands, the screen's option table and
// the command line's own options.
#pragma once

#include <cstdio>

void Cli_Print_Usage(std::FILE* stream);
