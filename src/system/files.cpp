// File access one DOS call at a time.
#include "system/files.h"

#include <cstring>

#include "platform/dos/dos.h"
#include "system/errors.h"
#include "system/strings.h"

namespace dos = platform::dos;

static const int kLineLimit = File_Line_Limit;

// The handle a call that opens a file gave, or 0 with the Error byte set.
static WORD Handle_Or_Error(WORD result, dos::Handle handle) {
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    return handle;
}

BYTE File_Attributes(const char* name) {
    Error = 0;
    uint8_t attributes = 0;
    const WORD result = dos::get_attributes(name, attributes);
    File_Set_Error(result);
    return result == 0 ? attributes : 0;
}

DWORD File_Size(const char* name) {
    Error = 0;
    dos::FindData found;
    // Hidden, system and read-only files too; never a directory.
    const WORD result = dos::find_first(name, 0x07, found);
    File_Set_Error(result);
    return result == 0 ? found.size : 0;
}

void File_Rename(const char* from, const char* to) {
    Error = 0;
    File_Set_Error(dos::rename(from, to));
}

void File_Delete(const char* name) {
    Error = 0;
    File_Set_Error(dos::remove(name));
}

File_Stamp File_Get_Stamp(const char* name) { return dos::file_stamp(name); }

BYTE Check_Same_Stamp(const File_Stamp& before, const File_Stamp& after) { return before == after ? 1 : 0; }

BYTE File_Is_Link(const char* name) { return dos::is_link(name) ? 1 : 0; }

// One DOS write of `count` bytes: 1 when it took them all; else 0 with Error
// set by the error rule, or 9 when it took fewer (a full disk).
static BYTE Write_Whole(WORD handle, const void* bytes, WORD count) {
    WORD done = 0;
    const WORD result = dos::write(handle, bytes, count, done);
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    if (done != count) {
        Error = Error_End_Of_File;
        return 0;
    }
    return 1;
}

// Copies what is left of one open file into another; Error set on a failure.
static void Copy_Rest(WORD source, WORD copy) {
    BYTE buffer[4096];
    for (;;) {
        const WORD got = File_Read_Block(source, buffer, sizeof buffer);
        if (Error != 0 || got == 0 || Write_Whole(copy, buffer, got) == 0) return;
    }
}

void File_Copy(const char* from, const char* to) {
    const WORD source = File_Open(from, 0);
    if (source == 0) return;
    File_Delete(to);
    const WORD copy = File_Create_New(to);
    BYTE failed = Error;
    if (copy != 0) {
        Copy_Rest(source, copy);
        failed = Error;
        File_Close(copy);
        if (failed == 0) failed = Error;
    }
    File_Close(source);
    if (failed != 0 && copy != 0) File_Delete(to);
    Error = failed;
}

WORD File_Open(const char* name, BYTE mode) {
    Error = 0;
    dos::Handle handle = 0;
    const WORD result = dos::open(name, mode, handle);
    return Handle_Or_Error(result, handle);
}

WORD File_New(const char* name) {
    Error = 0;
    dos::Handle handle = 0;
    const WORD result = dos::create(name, handle);
    return Handle_Or_Error(result, handle);
}

WORD File_Create_New(const char* name) {
    Error = 0;
    dos::Handle handle = 0;
    const WORD result = dos::create_new(name, handle);
    return Handle_Or_Error(result, handle);
}

void File_Close(WORD handle) {
    Error = 0;
    File_Set_Error(dos::close(handle));
}

BYTE File_Read_Byte(WORD handle) {
    Error = 0;
    BYTE value = 0;
    WORD done = 0;
    const WORD result = dos::read(handle, &value, 1, done);
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    if (done == 0) {
        Error = Error_End_Of_File;
        return 0;
    }
    if (Error != 0) return 0;
    return value;
}

// 02h and 15h are text the line editor makes; other control bytes (line feeds too) drop out.
BYTE Check_Text_Byte(BYTE value) { return value >= 0x1C || value == 0x02 || value == 0x15 ? 1 : 0; }

void File_Read_String(WORD handle, char* dest) {
    Error = 0;
    int length = 0;
    for (;;) {
        const BYTE value = File_Read_Byte(handle);
        if (Error != 0 || value == 0x0D) break;
        if (Check_Text_Byte(value) == 0) continue;
        if (length == kLineLimit) {
            Error = Error_Line_Too_Long;
            break;
        }
        dest[length++] = static_cast<char>(value);
    }
    dest[length] = 0;
}

WORD File_Read_Block(WORD handle, BYTE* dest, WORD count) {
    Error = 0;
    WORD done = 0;
    const WORD result = dos::read(handle, dest, count, done);
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    return done;
}

DWORD File_Read_Whole(const char* name, BYTE* dest, DWORD count) {
    const WORD handle = File_Open(name, 0);
    if (Error != 0) return 0;
    DWORD done = 0;
    while (done < count) {
        const DWORD left = count - done;
        const WORD read = File_Read_Block(handle, dest + done, left > 0x8000 ? 0x8000 : static_cast<WORD>(left));
        if (Error != 0 || read == 0) break;
        done += read;
    }
    // A failed read counts for more than the close after it.
    const BYTE read_error = Error;
    File_Close(handle);
    if (read_error != 0) Error = read_error;
    return done;
}

void File_Write_Byte(WORD handle, BYTE value) {
    Error = 0;
    WORD done = 0;
    const WORD result = dos::write(handle, &value, 1, done);
    if (result != 0) {
        File_Set_Error(result);
    } else if (done != 1) {
        Error = Error_End_Of_File;
    }
}

void File_Write_String(WORD handle, std::initializer_list<const char*> strings) {
    Error = 0;
    for (const char* text : strings) {
        if (text == nullptr) break;  // the list may end with its null pointer
        const size_t length = std::strlen(text);
        if (length == 0) continue;
        const WORD count = length > 0xFFFF ? 0xFFFF : static_cast<WORD>(length);
        if (Write_Whole(handle, text, count) == 0) return;
    }
}

BYTE Check_File(const char* name) {
    Error = 0;
    // A CD-ROM drive's root counts as present with or without a disc in it.
    if (dos::is_cdrom_root(name)) return 1;
    BYTE attributes = 0;
    const WORD result = dos::get_attributes(name, attributes);
    if (result == 0) return 1;
    if (Error == 0 && result == dos::kInvalidFunction) {
        Error = Error_Check_Refused;
    } else {
        File_Set_Error(result);
    }
    return 0;
}

BYTE File_Is_Console(WORD handle) { return dos::is_console(handle) ? 1 : 0; }

void File_Unlisted_Kind(char* dest, const char* name) {
    Str_Left(dest, dos::unlisted_kind(name).c_str(), 80);
}

void Get_Long_Name(char* dest, const char* name) {
    Error = 0;
    std::string long_name;
    File_Set_Error(dos::long_name(name, long_name));
    Str_Left(dest, long_name.c_str(), 80);
}
