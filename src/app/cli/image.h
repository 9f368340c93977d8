// The image a command names, as the one reader takes it: its size, its
// digests and what the rom library makes of it; and the check a send makes
// of it before the tool runs.
#pragma once

#include <string>

#include "rom/rom.h"
#include "system/types.h"

struct Cli_Image {
    unsigned long long size = 0;
    std::string md5, crc32;  // lower-case hexadecimal
    rom::Verdict verdict;
    // Larger than any image: not read, and the check before a send says so.
    bool too_large = false;
    // A writer holds the file: not read now, and readable once it lets go.
    bool locked = false;
};

// Reads a file by its DOS path through the one reader; returns why it cannot
// be read (": is a directory", ": is a FIFO, not a file", a size past every
// image), or null. `shown_name` is the name the verdict goes by (its
// extension may decide the scheme).
const char* Cli_Read_Image(const char* dos_path, const char* shown_name, Cli_Image& image);

// For a send of File_Path\File_Name, read once: with --type auto the detected
// type becomes the selection (one line and status 1 when none fits); an image
// the cartridge may not run refuses the send with one line, unless --force.
// The type given is never held against the image: a send's tail names none.
// Returns Cli_Go_On or the status to end with; `image` holds what was read.
int Cli_Check_Image(const char* host_file, Cli_Image& image);
// The same check of the image Cli_Read_Image read last.
int Cli_Check_Read_Image();

// What a watch line says of the image before its outcome: "game.bin 4,096
// bytes d438657e 264K: ", the digest left out for a file too large to read.
std::string Cli_Image_Words(const char* file, const Cli_Image& image);
