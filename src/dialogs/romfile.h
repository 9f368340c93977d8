// The ROM image in a file, as the selector's host-name row and the send's
// check see it: the file read whole, up to the largest image the grid takes
// and its header, and placed by the rom library.
#pragma once

#include "rom/rom.h"
#include "system/types.h"

// The largest image a scheme takes (a 7800 one of 1024K) and the 128 bytes of
// an A78 header; 2600 schemes run to 512K.
constexpr DWORD Rom_File_Limit = 1024 * 1024 + 128;

// Places the image in the file at the DOS path `file`; `name` is the name its
// extension is taken from (the host's own). Of a file larger than
// Rom_File_Limit no more than that is read: its verdict is no ROM image, by
// its size. Returns 0 with Error set when the file cannot be read.
BYTE Rom_Identify_File(const char* file, const char* name, rom::Verdict& verdict);

// "10K 26P2", "8K FE": the size and the type, or the scheme where no type
// stands for it; only the size for a file that is no ROM image.
void Rom_Size_And_Type(char* dest, const rom::Verdict& verdict);
