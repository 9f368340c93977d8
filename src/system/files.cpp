// File access one DOS call at a time, and the Error byte every system service reports through.
#include "system/files.h"

#include <cstring>

#include "platform/dos/dos.h"
#include "system/dirlist.h"

BYTE Error = 0;

namespace dos = platform::dos;

static const BYTE kEndOfFile = 9;
static const BYTE kLineTooLong = 15;
static const BYTE kInvalidFunctionOnCheck = 13;
static const WORD kInvalidFunction = 1;
static const int kLineLimit = 80;

void File_Set_Error(WORD dos_error) {
    // A code already in Error was written by the critical-error trap during the call.
    if (dos_error != 0 && Error == 0) Error = static_cast<BYTE>(dos_error + 22);
}

BYTE File_Attributes(const char* name) {
    Error = 0;
    uint8_t attributes = 0;
    const WORD result = dos::get_attributes(name, attributes);
    File_Set_Error(result);
    return result == 0 ? attributes : 0;
}

void File_Rename(const char* from, const char* to) {
    Error = 0;
    File_Set_Error(dos::rename(from, to));
}

void File_Delete(const char* name) {
    Error = 0;
    File_Set_Error(dos::remove(name));
}

WORD File_Open(const char* name, BYTE mode) {
    Error = 0;
    dos::Handle handle = 0;
    const WORD result = dos::open(name, mode, handle);
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    return handle;
}

WORD File_New(const char* name) {
    Error = 0;
    dos::Handle handle = 0;
    const WORD result = dos::create(name, handle);
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    return handle;
}

WORD File_Create_New(const char* name) {
    Error = 0;
    dos::Handle handle = 0;
    const WORD result = dos::create_new(name, handle);
    if (result != 0) {
        File_Set_Error(result);
        return 0;
    }
    return handle;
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
        Error = kEndOfFile;
        return 0;
    }
    if (Error != 0) return 0;
    return value;
}

void File_Read_String(WORD handle, char* dest) {
    Error = 0;
    int length = 0;
    for (;;) {
        const BYTE value = File_Read_Byte(handle);
        if (Error != 0 || value == 0x0D) break;
        // 02h and 15h are text the line editor makes; other control bytes (line feeds too) drop out.
        if (value < 0x1C && value != 0x02 && value != 0x15) continue;
        if (length == kLineLimit) {
            Error = kLineTooLong;
            break;
        }
        dest[length++] = static_cast<char>(value);
    }
    dest[length] = 0;
}

void File_Write_Byte(WORD handle, BYTE value) {
    Error = 0;
    WORD done = 0;
    const WORD result = dos::write(handle, &value, 1, done);
    if (result != 0) {
        File_Set_Error(result);
    } else if (done != 1) {
        Error = kEndOfFile;
    }
}

void File_Write_String(WORD handle, std::initializer_list<const char*> strings) {
    Error = 0;
    for (const char* text : strings) {
        if (text == nullptr) break;  // the list may end with its null pointer
        const size_t length = std::strlen(text);
        if (length == 0) continue;
        const WORD count = length > 0xFFFF ? 0xFFFF : static_cast<WORD>(length);
        WORD done = 0;
        const WORD result = dos::write(handle, text, count, done);
        if (result != 0) {
            File_Set_Error(result);
            return;
        }
        if (done != count) {
            Error = kEndOfFile;
            return;
        }
    }
}

BYTE Check_File(const char* name) {
    Error = 0;
    // A CD-ROM drive's root counts as present with or without a disc in it.
    if (dos::is_cdrom_root(name)) return 1;
    BYTE attributes = 0;
    const WORD result = dos::get_attributes(name, attributes);
    if (result == 0) return 1;
    if (Error == 0 && result == kInvalidFunction) {
        Error = kInvalidFunctionOnCheck;
    } else {
        File_Set_Error(result);
    }
    return 0;
}

void System_Reset_State() {
    Error = 0;
    Kill_Dir_List();
}
