#include "dialogs/romfile.h"

#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

// One image at a time, and one byte more, so that a file that grew past the
// limit since it was measured shows it.
BYTE Rom_Buffer[Rom_File_Limit + 1];

// Reads an open file into Rom_Buffer up to its end or one byte past the
// limit: to its end rather than to the size a directory search gave, which
// may be a moment old.
DWORD Read_Open_File(WORD handle) {
    DWORD done = 0;
    while (done < sizeof Rom_Buffer) {
        const DWORD left = sizeof Rom_Buffer - done;
        const WORD count = left > 0x8000 ? 0x8000 : static_cast<WORD>(left);
        const WORD read = File_Read_Block(handle, Rom_Buffer + done, count);
        if (Error != 0 || read == 0) break;
        done += read;
    }
    return done;
}

// What holds the name, before anything opens it.
BYTE Look_At(const char* file) {
    File_Unlisted_Kind(Rom_File_Kind, file);
    if (Rom_File_Kind[0] != 0) return Rom_Read_Not_A_File;
    const BYTE attributes = File_Attributes(file);
    if (Error != 0) return Rom_Read_No_File;
    if (attributes & Attr_Directory) return Rom_Read_Directory;
    Rom_File_Size = File_Size(file);
    if (Error != 0) return Rom_Read_Failed;
    return Rom_File_Size > Rom_File_Limit ? Rom_Read_Too_Large : Rom_Read_Done;
}

}  // namespace

const BYTE* const Rom_Bytes = Rom_Buffer;
DWORD Rom_Bytes_Read = 0;
DWORD Rom_File_Size = 0;
STRING Rom_File_Kind = "";

BYTE Rom_Read_File(const char* file) {
    Rom_Bytes_Read = 0;
    Rom_File_Size = 0;
    Rom_File_Kind[0] = 0;
    const BYTE looked = Look_At(file);
    if (looked != Rom_Read_Done) return looked;
    const WORD handle = File_Open(file, 0);
    if (Error == Error_Sharing_Violation) return Rom_Read_Locked;
    if (Error != 0) return Rom_Read_Failed;
    const DWORD read = Read_Open_File(handle);
    const BYTE read_error = Error;
    File_Close(handle);
    if (read_error != 0) Error = read_error;
    if (Error != 0) return Rom_Read_Failed;
    if (read > Rom_File_Limit) {
        Rom_File_Size = 0;  // it grew while it was read: how large it is now is not known
        return Rom_Read_Too_Large;
    }
    Rom_Bytes_Read = Rom_File_Size = read;
    return Rom_Read_Done;
}

void Rom_Read_Fault(char* dest, BYTE result) {
    switch (result) {
    case Rom_Read_No_File: Str_Copy(dest, ": no such file"); break;
    case Rom_Read_Directory: Str_Copy(dest, ": is a directory"); break;
    case Rom_Read_Not_A_File:
        Str_Copy(dest, ": is ");
        Str_Add(dest, {Rom_File_Kind, ", not a file", nullptr});
        break;
    case Rom_Read_Too_Large: {
        Str_Copy(dest, ": ");
        // A directory search tells sizes up to 4 GB - 1; a file of that size may be larger still.
        if (Rom_File_Size != 0) {
            Str_Add(dest, {rom::grouped(Rom_File_Size).c_str(), Rom_File_Size == 0xFFFFFFFFu ? " bytes or more, " : " bytes, ",
                           nullptr});
        }
        Str_Add(dest, {"more than any ROM image", nullptr});
        break;
    }
    case Rom_Read_Failed: Str_Copy(dest, ": cannot be read"); break;
    case Rom_Read_Locked: Str_Copy(dest, ": is locked by another program"); break;
    default: Str_Copy(dest, ""); break;
    }
}

rom::Verdict Rom_Too_Large_Verdict() {
    return rom::identify_too_large(Rom_File_Size != 0 ? Rom_File_Size : Rom_File_Limit + 1);
}

BYTE Rom_Identify_File(const char* file, const char* name, rom::Verdict& verdict) {
    const BYTE result = Rom_Read_File(file);
    if (result == Rom_Read_Too_Large) {
        // No scheme takes it: what counts is how large it is.
        Error = 0;
        verdict = Rom_Too_Large_Verdict();
        return 1;
    }
    if (result != Rom_Read_Done) {
        if (Error == 0) Error = Error_File_Not_Found;
        return 0;
    }
    verdict = rom::identify(name, {Rom_Buffer, Rom_Bytes_Read});
    return 1;
}

void Rom_Size_And_Type(char* dest, const rom::Verdict& verdict) {
    Str_Left(dest, rom::row_text(verdict).c_str(), 70);
}
