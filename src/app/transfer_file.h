// The chosen file on its way to the tool, one road for the screen, the
// command line and the watch: the image at a DOS path read once (a dump's
// file only looked at), asked about, handed to the tool by the same path,
// and read back when a dump lands. Each step takes the image as read.
#pragma once

#include <string>
#include <vector>

#include "dialogs/romfile.h"
#include "system/types.h"

// The screen's choice as one DOS path: File_Path, "\" and File_Name, in a
// buffer of File_Path_Size.
void Transfer_File(char* dest);

// The image the tool takes for `action` (1 Cart Dumping, 2 Send File): a
// send's file read whole; a dump's only looked at, since the tool makes it.
Image Transfer_Image(BYTE action, const char* dos_path);
// 1 when the tool may be started on it: a send's file is there (read or not:
// the tool says why it cannot read one), a dump's is there or still to be
// made. Never a path without a name, a directory, or a FIFO or a device, on
// which the tool would block.
BYTE Transfer_Fits(BYTE action, const Image& image);

// Why the cartridge may not run a send's image, as one sentence that names
// it by its DOS name; empty when it may. The one check before a send: the
// screen asks (Y/N), the command line refuses. The Cart field is never part
// of it, since a send's tail names no type. A file too large to read whole
// is named by its size, or by what its first 8K make it (a movie cartridge).
void Transfer_Concern(char* dest, WORD size, const Image& image);

// After a dump that landed, read back: the lines that say what came back,
// the size, scheme and MD5 first, then each remark of the rom library.
// `chosen` is the type the dump named.
std::vector<std::string> Transfer_Dump_Lines(const Image& dump, const char* chosen);
