// Drive queries: the current drive, whether a drive is there and of what
// kind, and the bytes free on it.
#include "system/drives.h"

#include "platform/dos/dos.h"
#include "platform/dos/sizes.h"
#include "system/errors.h"

namespace dos = platform::dos;

BYTE Get_Disk() { return static_cast<BYTE>(dos::current_drive() + 1); }

void Get_Dir(char* dest) {
    const std::string dir = dos::current_directory();
    size_t i = 0;
    for (; i < dir.size() && i < 80; ++i) dest[i] = dir[i];
    dest[i] = 0;
}

BYTE Check_Disk(BYTE drive) {
    Error = 0;
    if (drive == 0) drive = Get_Disk();
    return dos::drive_kind(drive);
}

DWORD Disk_Free_Mem(BYTE drive) {
    Error = 0;
    if (drive == 0) drive = Get_Disk();
    uint64_t bytes = 0;
    if (dos::free_space(drive, bytes) != 0) return 0;
    // More than 4 GB free shows as the most a DWORD holds, not as a wrapped remainder.
    return dos::dword_saturated(bytes);
}
