// The one reader of ROM images and the value it gives. The screen's send and
// dump, the command line's send, dump, info, watch and try, the emulator and
// the selector's row all take an image read here: whole and once, up to one
// limit, with its digests and what the rom library makes of it. Each later
// step takes that value as a parameter, so that what was checked is what is
// shown and sent.
#pragma once

#include <vector>

#include "rom/rom.h"
#include "system/files.h"
#include "system/types.h"

// The largest image of any scheme and an A78 header.
constexpr DWORD Rom_File_Limit = static_cast<DWORD>(rom::kLargestImage + rom::kA78HeaderBytes);

// What stands at a DOS path, and what reading it came to.
enum Image_Result : BYTE {
    Image_File,        // a file: Read_Image has read it whole into `bytes`; Look_At_Image reads nothing
    Image_Unnamed,     // the path ends in no name, or in a mask
    Image_No_File,     // nothing has the name
    Image_Directory,   // a directory has it
    Image_Not_A_File,  // a FIFO, a device or a link to nothing has it: `kind` says which
    Image_Too_Large,   // larger than Rom_File_Limit by its size, not read; or grown past it while read
    Image_Failed,      // it would not open or read; Error says why
    Image_Locked,      // a writer holds it (a lock of ours or of another program's): it opens once let go
};

// One image, as read at one DOS path.
struct Image {
    char path[File_Path_Size] = "";  // the DOS path, as the tail names it
    BYTE result = Image_Failed;
    STRING kind = "";  // for Image_Not_A_File: "a FIFO", "a character device", ...
    // The file's bytes; for a file too large its size as measured, 0 when it
    // grew past the limit while it was read and how large it is is not known.
    DWORD size = 0;
    std::vector<BYTE> bytes;  // the file whole, once read
    // What the rom library makes of it, by the host's own name, the bytes and
    // the reference's database; a file too large is told by its first bytes
    // (a movie cartridge) or else is no ROM image, by its size.
    rom::Verdict verdict;
    char md5[33] = "";  // lower-case hexadecimal; empty when nothing was read
    char crc32[9] = "";
};

// What stands at the DOS path, nothing opened or read: the result, what has
// the name and the size. A dump asks this of the file it may make.
Image Look_At_Image(const char* dos_path);
// Reads the file at the DOS path whole. A file is looked at before it is
// read, so that one larger than any image (a sparse file of gigabytes) is
// refused without reading it and a FIFO never blocks the reader; one that
// grows past the limit while it is read is too large too. The extension that
// may decide the scheme is the host name's.
Image Read_Image(const char* dos_path);

// Reads the host file at `host_path` as Read_Image reads the file at a DOS
// path, wherever it is, on a drive or not: for the command line's info, which
// names files as the host does. Its DOS path is left empty.
Image Read_Host_Image(const char* host_path);

// The DOS name at the end of the image's path, as the lines name it.
const char* Image_Name(const Image& image);
// The words after the image's name for a read that took nothing, such as
// ": is a FIFO, not a file" or ": 4,294,967,295 bytes, more than any ROM
// image"; empty for an image read.
void Image_Fault(char* dest, const Image& image);
// The selector row's "10K 26P2", "8K FE": the size and the type, or the
// scheme where no type stands for it; only the size for a file that is no
// ROM image.
void Image_Row_Text(char* dest, const Image& image);
