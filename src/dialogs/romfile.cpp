#include "dialogs/romfile.h"

#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

// One image at a time: the selector's entry or the file about to be sent.
BYTE Rom_Buffer[Rom_File_Limit];

// Reads the file into Rom_Buffer, up to its end or the limit: the bytes read,
// or 0 with Error set. Read to its end rather than to the size a directory
// search gives, which may be a moment old.
DWORD Read_Image(const char* file) {
    const WORD handle = File_Open(file, 0);
    if (Error != 0) return 0;
    DWORD done = 0;
    while (done < sizeof Rom_Buffer) {
        const DWORD left = sizeof Rom_Buffer - done;
        const WORD count = left > 0x8000 ? 0x8000 : static_cast<WORD>(left);
        const WORD read = File_Read_Block(handle, Rom_Buffer + done, count);
        if (Error != 0 || read == 0) break;
        done += read;
    }
    const BYTE read_error = Error;
    File_Close(handle);
    if (read_error != 0) Error = read_error;
    return Error == 0 ? done : 0;
}

}  // namespace

BYTE Rom_Identify_File(const char* file, const char* name, rom::Verdict& verdict) {
    const DWORD read = Read_Image(file);
    if (Error != 0) return 0;
    if (read == Rom_File_Limit) {
        // Filled to the limit: only a directory search tells whether there is more.
        const DWORD size = File_Size(file);
        if (Error == 0 && size > read) {
            verdict = rom::identify_too_large(size);
            return 1;
        }
        Error = 0;
    }
    verdict = rom::identify(name, {Rom_Buffer, read});
    return 1;
}

void Rom_Size_And_Type(char* dest, const rom::Verdict& verdict) {
    Str_Left(dest, rom::row_text(verdict).c_str(), 70);
}
