// Drive queries: the current drive, whether a drive is there and of what
// kind, and the bytes free on it.
#include "system/drives.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/sizes.h"
#include "system/errors.h"
#include "system/strings.h"

namespace dos = platform::dos;

BYTE Get_Disk() { return static_cast<BYTE>(dos::current_drive() + 1); }

void Get_Dir(char* dest) { Str_Left(dest, dos::current_directory().c_str(), 80); }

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

namespace {

// Copies text into a buffer of `size` bytes; 0 when it does not fit.
BYTE Copy_Fitting(char* dest, WORD size, const std::string& text) {
    if (text.size() + 1 > size) {
        if (size > 0) dest[0] = 0;
        return 0;
    }
    std::memcpy(dest, text.c_str(), text.size() + 1);
    return 1;
}

}  // namespace

BYTE Disk_Dos_Path(char* dos_path, WORD size, const char* host_path) {
    if (size > 0) dos_path[0] = 0;
    std::string text;
    switch (dos::dos_path_for(host_path, text)) {
    case dos::HostPathFit::named: break;
    case dos::HostPathFit::on_no_drive: return Disk_Path_On_No_Drive;
    case dos::HostPathFit::no_directory: return Disk_Path_No_Directory;
    case dos::HostPathFit::no_dos_name: return Disk_Path_No_Dos_Name;
    }
    if (Copy_Fitting(dos_path, size, text) == 0) return Disk_Path_Too_Long;
    return Disk_Path_Named;
}

BYTE Disk_Host_Path(char* host_path, WORD size, const char* dos_path) {
    std::string text;
    if (dos::resolve(dos_path, text) != 0) {
        if (size > 0) host_path[0] = 0;
        return 0;
    }
    return Copy_Fitting(host_path, size, text);
}

BYTE Disk_Dos_Text(char* dos_text, const char* host_text) {
    std::string text;
    if (!dos::host_text_to_cp437(host_text, text)) {
        dos_text[0] = 0;
        return 0;
    }
    return Copy_Fitting(dos_text, sizeof(STRING), text);
}

void Disk_Printable_Text(char* shown, WORD size, const char* host_text) {
    const std::string text = dos::printable(host_text);
    if (Copy_Fitting(shown, size, text) == 0 && size > 0) {
        std::memcpy(shown, text.data(), size - 1u);
        shown[size - 1] = 0;
    }
}

void Disk_Shown_Text(char* dos_text, WORD size, const char* host_text) {
    if (size == 0) return;
    std::string_view rest = host_text;
    WORD n = 0;
    while (!rest.empty() && n + 1 < size) {
        char32_t c = 0;
        int length = platform::cp437::decode_utf8(rest, c);
        if (length == 0) length = static_cast<int>(rest.size());  // cut short: one unknown character
        const int code = platform::cp437::from_unicode(c);
        dos_text[n++] = code >= 0x20 ? static_cast<char>(code) : '?';
        rest.remove_prefix(static_cast<size_t>(length));
    }
    dos_text[n] = 0;
}

void Disk_Host_Text(char* host_text, WORD size, const char* dos_text) {
    const std::string text = dos::cp437_text_to_host(dos_text);
    if (Copy_Fitting(host_text, size, text) == 0 && size > 0) {
        // Cut at a whole character: UTF-8 continuation bytes are 10xxxxxx.
        size_t n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(host_text, text.data(), n);
        host_text[n] = 0;
    }
}

void Disk_Host_Kind(char* dest, const char* host_path) { Str_Left(dest, dos::host_kind(host_path).c_str(), 80); }
