// The command line: one transfer without the screen, its dry run, and the
// host path behind a DOS path, for scripts and Makefiles. Its commands live
// in src/app/cli/, one file each.
#pragma once

// Runs the command the arguments name and returns the exit status: the
// tool's own after a transfer, 0 for --help, --version and a dry run, 1 for a
// file or path that cannot be used, 2 for bad usage, 127 and 126 for a tool
// that is missing or cannot be started.
int Cli_Main(int argc, char** argv);
