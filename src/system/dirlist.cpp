// The directory list: the entries matching a mask in one block of 17-byte
// records, counted first so the block is taken once at its final size.
#include "system/dirlist.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dos/dos.h"
#include "system/errors.h"

namespace dos = platform::dos;

// One record as the list keeps it: name (NUL-ended unless 12 characters),
// attributes, size with its low byte first.
struct DIR_RECORD {
    char Name[12];
    BYTE Attr;
    BYTE Length[4];
};
static_assert(sizeof(DIR_RECORD) == 17, "records are packed 17 bytes apart");

WORD Dir_List_Base = 0;
WORD Dir_List_Num = 0;

static DIR_RECORD* Dir_List_Block = nullptr;
// Stands for the block's paragraph number: any value but 0 while a block is held.
static WORD Dir_List_Next_Base = 0;

static const BYTE kSearchAll = 0x37;  // everything but the volume label
static const BYTE kDriveNotReady = Error_Device_Base + dos::kDeviceNotReady;
static const BYTE kOutOfMemory = Error_Dos_Base + dos::kInsufficientMemory;
static const WORD kMostRecords = 65535;

static void Free_Dir_List_Block() {
    delete[] Dir_List_Block;
    Dir_List_Block = nullptr;
}

static void Store_Dir_Record(DIR_RECORD& record, const dos::FindData& found) {
    std::memset(record.Name, 0, sizeof record.Name);
    const size_t length = std::min(std::strlen(found.name), sizeof record.Name);
    std::memcpy(record.Name, found.name, length);
    record.Attr = found.attributes;
    for (int i = 0; i < 4; ++i) record.Length[i] = static_cast<BYTE>(found.size >> (8 * i));
}

void Load_Dir_List(const char* mask) {
    Error = 0;
    // A block still held would be lost for good once its base is forgotten.
    Free_Dir_List_Block();
    Dir_List_Base = 0;
    Dir_List_Num = 0;

    dos::FindData found;
    WORD result = dos::find_first(mask, kSearchAll, found);
    if (result != 0) {
        File_Set_Error(result);
        return;
    }
    WORD count = 1;
    while (count < kMostRecords && dos::find_next(found) == 0) ++count;
    if (Error == kDriveNotReady) return;
    Error = 0;

    Dir_List_Block = new (std::nothrow) DIR_RECORD[count];
    if (Dir_List_Block == nullptr) {
        Error = kOutOfMemory;
        return;
    }
    if (++Dir_List_Next_Base == 0) Dir_List_Next_Base = 1;
    Dir_List_Base = Dir_List_Next_Base;

    // Store pass: the directory may have changed since it was counted, so the
    // list holds what this pass finds, at most the counted number.
    WORD stored = 0;
    result = dos::find_first(mask, kSearchAll, found);
    if (result != 0) {
        File_Set_Error(result);
    } else {
        do {
            Store_Dir_Record(Dir_List_Block[stored++], found);
        } while (stored < count && dos::find_next(found) == 0);
    }
    Dir_List_Num = stored;
}

static bool Dir_Name_Less(const DIR_RECORD& a, const DIR_RECORD& b) {
    for (size_t i = 0; i < sizeof a.Name; ++i) {
        const auto x = static_cast<unsigned char>(a.Name[i]);
        const auto y = static_cast<unsigned char>(b.Name[i]);
        if (x != y) return x < y;
        if (x == 0) return false;
    }
    return false;
}

void Org_Dir_List() {
    if (Dir_List_Block == nullptr) return;
    WORD first = 0;
    // "." and ".." stay in front, where the search delivered them.
    while (first < Dir_List_Num && Dir_List_Block[first].Name[0] == '.') ++first;
    // Names in one directory differ, so any sort gives the one ascending order;
    // an exchange sort of tens of thousands of names would freeze the dialog.
    std::sort(Dir_List_Block + first, Dir_List_Block + Dir_List_Num, Dir_Name_Less);
}

// Callers keep the index below Dir_List_Num; one past it reads as an empty
// record rather than memory that is not the list's.
static bool Dir_List_Has(WORD index) { return Dir_List_Block != nullptr && index < Dir_List_Num; }

void Get_Dir_List_Name(char* dest, WORD index) {
    dest[0] = 0;
    if (!Dir_List_Has(index)) return;
    const DIR_RECORD& record = Dir_List_Block[index];
    size_t length = 0;
    while (length < sizeof record.Name && record.Name[length] != 0) {
        dest[length] = record.Name[length];
        ++length;
    }
    dest[length] = 0;
}

BYTE Get_Dir_List_Attr(WORD index) { return Dir_List_Has(index) ? Dir_List_Block[index].Attr : 0; }

DWORD Get_Dir_List_Length(WORD index) {
    if (!Dir_List_Has(index)) return 0;
    const BYTE* length = Dir_List_Block[index].Length;
    return static_cast<DWORD>(length[0]) | static_cast<DWORD>(length[1]) << 8 |
           static_cast<DWORD>(length[2]) << 16 | static_cast<DWORD>(length[3]) << 24;
}

void Kill_Dir_List() {
    Error = 0;
    if (Dir_List_Base == 0) return;
    Free_Dir_List_Block();
    Dir_List_Base = 0;
    Dir_List_Num = 0;
}
