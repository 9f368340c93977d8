// How the command line reports: one line on standard error that starts with
// the program's name, and the status that goes with it.
#pragma once

#include <cstdio>
#include <string>

// Every text here is for a person: control characters are shown as \xHH, so
// that an argument's bytes never reach the terminal as a command.

// "tolvane: WHAT DETAIL" on standard error, unless a command that runs on
// (watch) leads its lines otherwise: the time and the file, on its own output.
void Cli_Say(const char* what, const char* detail);
void Cli_Report_To(std::FILE* stream, const char* lead);
// A watch's lines: on standard output, led by `lead` (the time, the file...)
// until the next lead.
void Cli_Watch_Lead(const std::string& lead);
// "12:04:31 ", the local time that leads a watch's line.
std::string Cli_Clock_Text();
// "tolvane: WHAT DETAIL" and "Try 'tolvane --help'."; returns 2.
int Cli_Usage_Error(const char* what, const char* detail);
// "tolvane: WHAT DETAIL"; returns 1.
int Cli_Failure(const char* what, const char* detail);
// A host text, shown.
void Cli_Print_Shown(std::FILE* stream, const char* host_text);
// A text of the DOS side (code page 437) in the host's characters, shown.
void Cli_Print_Host_Text(std::FILE* stream, const char* dos_text);
