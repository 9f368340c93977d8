// The image a command names: its bytes read through its DOS path, their
// digests, and what the rom library makes of them; and the check a send
// makes of it against the chosen type.
#pragma once

#include <string>

#include "rom/rom.h"
#include "system/types.h"

struct Cli_Image {
    unsigned long long size = 0;
    std::string md5, crc32;  // lower-case hexadecimal
    rom::Verdict verdict;
};

// Reads a file by its DOS path; returns why it cannot be read (": is a
// directory"), or null. `shown_name` is the name the verdict goes by (its
// extension may decide the scheme).
const char* Cli_Read_Image(const char* dos_path, const char* shown_name, Cli_Image& image);

// For a send of File_Path\File_Name: with --type auto the detected type
// becomes the selection (one line and status 1 when none fits); otherwise a
// chosen code the image contradicts refuses the send, unless --force. Returns
// Cli_Go_On or the status to end with.
int Cli_Check_Image(const char* host_file);
