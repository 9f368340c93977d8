// The steps of a transfer by the command line, shared by its commands: the
// settings in force, the file as the selector would leave it, the tool's run.
#pragma once

#include "system/types.h"

// TOLVANE.CFG (or the defaults) with the options laid over it.
int Cli_Take_Settings();
// Composes the tail for the host file and runs the tool (or prints the line
// of a dry run); TolvaneCtrl's action: 1 Cart Dumping, 2 Send File.
// Returns the tool's status as a shell gives it.
int Cli_Transfer(BYTE action, const char* host_file);
