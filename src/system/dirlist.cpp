// The directory list: the entries matching a mask in one block of 17-byte
// records, counted first so the block is taken once at its final size.
#include "system/dirlist.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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
DWORD Dir_List_Found = 0;

static DIR_RECORD* Dir_List_Block = nullptr;
// 1 for a record whose attributes and size are still to be asked of the
// search that found it, which stays open for that while the list lives.
static BYTE* Dir_List_Status_Later = nullptr;
// Beside the records, in their order: the time each entry was last written.
static QWORD* Dir_List_Times = nullptr;
static dos::FindData Dir_List_Search;
// Stands for the block's paragraph number: any value but 0 while a block is held.
static WORD Dir_List_Next_Base = 0;

static const BYTE kSearchAll = 0x37;  // everything but the volume label
static const BYTE kDriveNotReady = Error_Device_Base + dos::kDeviceNotReady;
static const BYTE kOutOfMemory = Error_Dos_Base + dos::kInsufficientMemory;
static const WORD kMostRecords = 65535;

static void Free_Dir_List_Block() {
    delete[] Dir_List_Block;
    Dir_List_Block = nullptr;
    delete[] Dir_List_Status_Later;
    Dir_List_Status_Later = nullptr;
    delete[] Dir_List_Times;
    Dir_List_Times = nullptr;
    Dir_List_Search = dos::FindData();
}

static void Store_Dir_Length(DIR_RECORD& record, DWORD size) {
    for (int i = 0; i < 4; ++i) record.Length[i] = static_cast<BYTE>(size >> (8 * i));
}

static void Store_Dir_Record(WORD index, const dos::FindData& found) {
    DIR_RECORD& record = Dir_List_Block[index];
    std::memset(record.Name, 0, sizeof record.Name);
    const size_t length = std::min(std::strlen(found.name), sizeof record.Name);
    std::memcpy(record.Name, found.name, length);
    record.Attr = found.attributes;
    Store_Dir_Length(record, found.size);
    Dir_List_Status_Later[index] = found.status_later ? 1 : 0;
    Dir_List_Times[index] = found.modified;
}

void Load_Dir_List(const char* mask) {
    Error = 0;
    // A block still held would be lost for good once its base is forgotten.
    Free_Dir_List_Block();
    Dir_List_Base = 0;
    Dir_List_Num = 0;

    Dir_List_Found = 0;

    // Names first: the attributes and size of a record are asked for when
    // it is first looked at, so that listing thousands of names costs no
    // status call for each.
    dos::FindData found;
    found.names_first = true;
    WORD result = dos::find_first(mask, kSearchAll, found);
    if (result != 0) {
        File_Set_Error(result);
        return;
    }
    WORD count = 1;
    while (count < kMostRecords && dos::find_next(found) == 0) ++count;
    if (Error == kDriveNotReady) return;
    Error = 0;
    // What the block cannot hold is counted, not listed: the selector says so.
    Dir_List_Found = count + dos::find_remaining(found);

    Dir_List_Block = new (std::nothrow) DIR_RECORD[count];
    Dir_List_Status_Later = new (std::nothrow) BYTE[count];
    Dir_List_Times = new (std::nothrow) QWORD[count];
    if (Dir_List_Block == nullptr || Dir_List_Status_Later == nullptr || Dir_List_Times == nullptr) {
        Free_Dir_List_Block();
        Dir_List_Found = 0;
        Error = kOutOfMemory;
        return;
    }
    if (++Dir_List_Next_Base == 0) Dir_List_Next_Base = 1;
    Dir_List_Base = Dir_List_Next_Base;

    // Store pass: the directory may have changed since it was counted, so the
    // list holds what this pass finds, at most the counted number.
    WORD stored = 0;
    Dir_List_Search.names_first = true;
    result = dos::find_first(mask, kSearchAll, Dir_List_Search);
    if (result != 0) {
        File_Set_Error(result);
    } else {
        do {
            Store_Dir_Record(stored++, Dir_List_Search);
        } while (stored < count && dos::find_next(Dir_List_Search) == 0);
    }
    Dir_List_Num = stored;
}

// The attributes and size of a record as the search tells them when first
// asked; a record whose entry went away since keeps what the names gave.
static void Complete_Dir_Record(WORD index) {
    if (!Dir_List_Status_Later[index]) return;
    Dir_List_Status_Later[index] = 0;
    DIR_RECORD& record = Dir_List_Block[index];
    char name[13];
    std::memcpy(name, record.Name, sizeof record.Name);
    name[12] = 0;
    BYTE attributes = 0;
    DWORD size = 0;
    if (dos::find_status(Dir_List_Search, name, attributes, size, &Dir_List_Times[index]) != 0) return;
    record.Attr = attributes;
    Store_Dir_Length(record, size);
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

// A name's 12 bytes, NUL after its end, as two numbers.
struct Dir_Sort_Key {
    unsigned long long High;
    unsigned Low;
};

// Each record of the block from `first` on, its mark and its time move to
// their places, `order` telling where each place's record stands now, along
// the cycles of the order, one held aside at a time: a copy of the whole
// list would be the peak of a big folder's memory.
static void Move_Into_Order(WORD first, std::vector<WORD>& order) {
    DIR_RECORD* const records = Dir_List_Block + first;
    BYTE* const marks = Dir_List_Status_Later + first;
    QWORD* const times = Dir_List_Times + first;
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        const DIR_RECORD record = records[start];
        const BYTE mark = marks[start];
        const QWORD time = times[start];
        size_t at = start;
        for (;;) {
            const size_t from = order[at];
            order[at] = static_cast<WORD>(at);
            if (from == start) break;
            records[at] = records[from];
            marks[at] = marks[from];
            times[at] = times[from];
            at = from;
        }
        records[at] = record;
        marks[at] = mark;
        times[at] = time;
    }
}

// Digit `d` (0 to 5, the least significant first) of a key's twelve name bytes.
static WORD Dir_Key_Digit(const Dir_Sort_Key& key, int d) {
    return d < 2 ? static_cast<WORD>(key.Low >> (16 * d)) : static_cast<WORD>(key.High >> (16 * (d - 2)));
}

// The records' places in name order. A big list goes by its names' two-byte
// digits, the least significant first, each pass stable, a digit that all
// names share passed over: a reopened folder of tens of thousands of aliases
// waits on this sort, which comparisons made three times as long. Only the
// places move, two bytes each.
static std::vector<WORD> Dir_Name_Order(const std::vector<Dir_Sort_Key>& keys) {
    std::vector<WORD> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<WORD>(i);
    const size_t kByDigitsFrom = 4096;
    if (keys.size() < kByDigitsFrom) {
        std::sort(order.begin(), order.end(), [&](WORD a, WORD b) {
            return keys[a].High != keys[b].High ? keys[a].High < keys[b].High : keys[a].Low < keys[b].Low;
        });
        return order;
    }
    std::vector<WORD> dealt(keys.size());
    std::vector<DWORD> starts(65537);
    for (int d = 0; d < 6; ++d) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const WORD i : order) ++starts[Dir_Key_Digit(keys[i], d) + 1];
        if (starts[Dir_Key_Digit(keys[order[0]], d) + 1] == keys.size()) continue;
        for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        for (const WORD i : order) dealt[starts[Dir_Key_Digit(keys[i], d)]++] = i;
        order.swap(dealt);
    }
    return order;
}

void Org_Dir_List() {
    if (Dir_List_Block == nullptr) return;
    WORD first = 0;
    // "." and ".." stay in front, where the search delivered them.
    while (first < Dir_List_Num && Dir_List_Block[first].Name[0] == '.') ++first;
    DIR_RECORD* const begin = Dir_List_Block + first;
    const size_t count = Dir_List_Num - first;
    // The search delivers most directories in this order already.
    if (std::is_sorted(begin, begin + count, Dir_Name_Less)) return;
    // Names in one directory differ, so any sort gives the one ascending order;
    // an exchange sort of tens of thousands of names would freeze the dialog.
    // The marks of the records still to be completed and the times move with them.
    std::vector<Dir_Sort_Key> keys(count);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* name = reinterpret_cast<const BYTE*>(begin[i].Name);
        unsigned long long high = 0;
        unsigned low = 0;
        for (int b = 0; b < 8; ++b) high = high << 8 | name[b];
        for (int b = 8; b < 12; ++b) low = low << 8 | name[b];
        keys[i] = {high, low};
    }
    std::vector<WORD> order = Dir_Name_Order(keys);
    std::vector<Dir_Sort_Key>().swap(keys);
    Move_Into_Order(first, order);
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

BYTE Get_Dir_List_Attr(WORD index) {
    if (!Dir_List_Has(index)) return 0;
    Complete_Dir_Record(index);
    return Dir_List_Block[index].Attr;
}

DWORD Get_Dir_List_Length(WORD index) {
    if (!Dir_List_Has(index)) return 0;
    Complete_Dir_Record(index);
    const BYTE* length = Dir_List_Block[index].Length;
    return static_cast<DWORD>(length[0]) | static_cast<DWORD>(length[1]) << 8 |
           static_cast<DWORD>(length[2]) << 16 | static_cast<DWORD>(length[3]) << 24;
}

QWORD Get_Dir_List_Time(WORD index) {
    if (!Dir_List_Has(index)) return 0;
    Complete_Dir_Record(index);
    return Dir_List_Times[index];
}

void Kill_Dir_List() {
    Error = 0;
    if (Dir_List_Base == 0) return;
    Free_Dir_List_Block();
    Dir_List_Base = 0;
    Dir_List_Num = 0;
    Dir_List_Found = 0;
}
