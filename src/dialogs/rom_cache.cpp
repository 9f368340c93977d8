#include "dialogs/rom_cache.h"

#include <cstring>

#include "dialogs/romfile.h"
#include "system/dirlist.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace {

// One entry looked at: its DOS path, what the list said of it then, and
// what was found. A slot is taken by the path's hash; a path that comes
// to the same slot takes it over.
struct Entry_Slot {
    STRING Path;
    DWORD Size;
    QWORD Time;
    BYTE Attr;
    BYTE Named;       // Host_Name holds the entry's host name
    BYTE Identified;  // Row_Text holds the image's
    STRING Host_Name;
    STRING Row_Text;
    STRING Known;
};

constexpr WORD Entry_Slots = 1024;
Entry_Slot Entry_Cache[Entry_Slots];

WORD Slot_Of(const char* path) {
    DWORD hash = 2166136261u;  // FNV-1a
    for (const char* c = path; *c != 0; ++c) hash = (hash ^ static_cast<BYTE>(*c)) * 16777619u;
    return static_cast<WORD>(hash % Entry_Slots);
}

// The slot of the entry as the list now gives it; emptied and given to the
// entry when it held another path, or the entry's file has changed since.
// A time of 0 is a size the search could not tell: nothing is kept for it.
Entry_Slot* Slot_For(const char* path, WORD entry) {
    const QWORD time = Get_Dir_List_Time(entry);
    if (time == 0) return nullptr;
    const DWORD size = Get_Dir_List_Length(entry);
    const BYTE attr = Get_Dir_List_Attr(entry);
    Entry_Slot& slot = Entry_Cache[Slot_Of(path)];
    if (std::strcmp(slot.Path, path) != 0 || slot.Size != size || slot.Time != time || slot.Attr != attr) {
        Str_Copy(slot.Path, path);
        slot.Size = size;
        slot.Time = time;
        slot.Attr = attr;
        slot.Named = 0;
        slot.Identified = 0;
    }
    return &slot;
}

}  // namespace

void Entry_Cache_Clear() {
    for (Entry_Slot& slot : Entry_Cache) {
        slot.Path[0] = 0;
        slot.Named = 0;
        slot.Identified = 0;
    }
}

void Entry_Host_Name(char* dest, const char* path, WORD entry) {
    Entry_Slot* slot = Slot_For(path, entry);
    if (slot != nullptr && slot->Named) {
        Error = 0;
        Str_Copy(dest, slot->Host_Name);
        return;
    }
    Get_Long_Name(dest, path);
    if (slot == nullptr || Error != 0 || dest[0] == 0) return;
    Str_Copy(slot->Host_Name, dest);
    slot->Named = 1;
}

BYTE Entry_Row_Text(char* dest, char* known, const char* path, WORD entry) {
    dest[0] = 0;
    known[0] = 0;
    Entry_Slot* slot = Slot_For(path, entry);
    if (slot != nullptr && slot->Identified) {
        Str_Copy(dest, slot->Row_Text);
        Str_Copy(known, slot->Known);
        return 1;
    }
    const Image image = Read_Image(path);
    if (image.result != Image_File && image.result != Image_Too_Large) return 0;
    Image_Row_Text(dest, image);
    Disk_Shown_Text(known, sizeof(STRING), rom::known_as(image.verdict).c_str());
    if (slot != nullptr) {
        Str_Copy(slot->Row_Text, dest);
        Str_Copy(slot->Known, known);
        slot->Identified = 1;
    }
    return 1;
}
