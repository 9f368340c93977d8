// The one reader of ROM images: the selector's host-name row, the screen's
// send, the command line's send, info and watch, and a dump that landed all
// read a file through it, whole and once, up to one limit, and place it with
// the rom library.
#pragma once

#include "rom/rom.h"
#include "system/types.h"

// The largest image of any scheme and an A78 header.
constexpr DWORD Rom_File_Limit = static_cast<DWORD>(rom::kLargestImage + rom::kA78HeaderBytes);

// What a read came to.
enum Rom_Read_Result : BYTE {
    Rom_Read_Done,         // Rom_Bytes holds the file
    Rom_Read_No_File,      // nothing has the name
    Rom_Read_Directory,    // a directory has it
    Rom_Read_Not_A_File,   // a FIFO, a device or a link to nothing has it: Rom_File_Kind says which
    Rom_Read_Too_Large,    // larger than Rom_File_Limit: by its size (Rom_File_Size), not read; or grown past it (size 0)
    Rom_Read_Failed,       // it would not open or read; Error says why
    Rom_Read_Locked,       // a writer holds it (a lock of its own or of another program): it opens once let go
};

// The last read's bytes and their count; the file's size for one too large.
extern const BYTE* const Rom_Bytes;
extern DWORD Rom_Bytes_Read;
extern DWORD Rom_File_Size;
extern STRING Rom_File_Kind;

// Reads the file at the DOS path `file` whole. A file is measured before it
// is read, so that one larger than any image (a sparse file of gigabytes) is
// refused without reading it, and checked, so that a FIFO never blocks the
// reader; a file that grows past the limit while it is read is too large too.
BYTE Rom_Read_File(const char* file);
// The words after the file's name for a read that took nothing, such as
// ": is a FIFO, not a file" or ": 4,294,967,295 bytes, more than any ROM image".
void Rom_Read_Fault(char* dest, BYTE result);
// The verdict on the file the last read found too large: no ROM image, by its
// size (one past the limit when it grew while read and its size is not known).
rom::Verdict Rom_Too_Large_Verdict();

// Places the image in the file at the DOS path `file`; `name` is the name its
// extension is taken from (the host's own). Of a file larger than
// Rom_File_Limit nothing is read: its verdict places nothing and carries its
// size. Returns 0 with Error set when the file cannot be read.
BYTE Rom_Identify_File(const char* file, const char* name, rom::Verdict& verdict);

// "10K 26P2", "8K FE": the size and the type, or the scheme where no type
// stands for it; only the size for a file that is no ROM image.
void Rom_Size_And_Type(char* dest, const rom::Verdict& verdict);
