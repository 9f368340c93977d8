// The file selector's entries read ahead: while the user does nothing, the
// entries below the cursor to the end of the next page, then those above it
// to the start of the page before, are read as the host-name row would read
// them (status, host name, the image's type), one between two looks at the
// input, so that a key that moves onto one of them finds it seen. Once they
// are read, nothing runs until the next key: the selector sleeps as before.
#include "console/input.h"
#include "dialogs/rom_cache.h"
#include "dialogs/selector_state.h"
#include "platform/bios.h"
#include "system/dirlist.h"
#include "system/errors.h"
#include "system/files.h"
#include "system/strings.h"

namespace selector {

namespace {

constexpr BYTE kPage = kListRows;  // entries in the list window
constexpr BYTE kSteps = 3 * kPage;  // to the end of the next page, then back over the page before

// The entry of a step, or false when it lies beyond the list: first the
// entries below the cursor to the end of the next page, then those above it.
bool step_entry(const Selector& s, BYTE step, WORD& entry) {
    const int cursor = s.LL + s.B;
    const int below = s.LL + 2 * kPage - 1 - cursor;  // entries from the cursor to the end of the next page
    const int at = step < below ? cursor + 1 + step : cursor - 1 - (step - below);
    if (at < 0 || at >= Dir_List_Num || at < s.LL - kPage) return false;
    entry = static_cast<WORD>(at);
    return true;
}

BYTE is_dot_name(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// What the host-name row asks of an entry, asked now and kept.
void read_entry(WORD entry) {
    STRING name;
    Get_Dir_List_Name(name, entry);
    const BYTE attributes = Get_Dir_List_Attr(entry);
    if (is_dot_name(name)) return;
    STRING path;
    entry_path(path, name);
    STRING host_name;
    Entry_Host_Name(host_name, path, entry);
    if (Error != 0 || host_name[0] == 0) return;
    if ((attributes & Attr_Directory) || Dir_List_Found > Dir_List_Num) return;
    STRING label;
    STRING known;
    Entry_Row_Text(label, known, path, entry);
}

}  // namespace

void read_ahead_phase(Selector& s) {
    // A pass that took a key or a button draws what it did in the next one.
    if (Key != 0 || RawKey != 0 || MB != 0 || MW != 0) return;
    if (!list_has_focus(s) || Dir_List_Num == 0 || s.T4 != 0 || s.N != 0) return;
    const WORD cursor = static_cast<WORD>(s.LL + s.B);
    if (s.RA != cursor) {
        s.RA = cursor;
        s.RS = 0;
    }
    // The error of the pass stays what the pass made it.
    const BYTE error = Error;
    for (; s.RS < kSteps; ++s.RS) {
        WORD entry = 0;
        if (!step_entry(s, s.RS, entry)) continue;
        if (!platform::bios::idle_now()) break;
        read_entry(entry);
    }
    Error = error;
}

}  // namespace selector
