#include "dialogs/romfile.h"

#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

// One image at a time: the selector's entry or the file about to be sent.
BYTE Rom_Buffer[Rom_File_Limit];

// Reads the whole file into Rom_Buffer; the bytes read, or 0 with Error set.
DWORD Read_Whole(const char* file, DWORD size) {
    const WORD handle = File_Open(file, 0);
    if (Error != 0) return 0;
    DWORD done = 0;
    while (done < size) {
        const DWORD left = size - done;
        const WORD count = left > 0x8000 ? 0x8000 : static_cast<WORD>(left);
        const WORD read = File_Read_Block(handle, Rom_Buffer + done, count);
        if (Error != 0) break;
        if (read == 0) break;  // shorter than the directory said: it changed meanwhile
        done += read;
    }
    const BYTE read_error = Error;
    File_Close(handle);
    if (read_error != 0) Error = read_error;
    return Error == 0 ? done : 0;
}

}  // namespace

BYTE Rom_Identify_File(const char* file, const char* name, rom::Verdict& verdict) {
    const DWORD size = File_Size(file);
    if (Error != 0) return 0;
    if (size > Rom_File_Limit) {
        verdict = rom::Verdict{};
        verdict.size = verdict.data_size = size;
        return 1;
    }
    const DWORD read = Read_Whole(file, size);
    if (Error != 0) return 0;
    verdict = rom::identify(name, {Rom_Buffer, read});
    return 1;
}

void Rom_Size_And_Type(char* dest, const rom::Verdict& verdict) {
    const std::string size = rom::size_text(verdict.size);
    Str_Left(dest, size.c_str(), 70);
    Str_Add(dest, {" ", verdict.type.empty() ? "?" : verdict.type.c_str()});
}
