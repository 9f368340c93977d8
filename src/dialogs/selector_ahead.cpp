// The file selector's entries read ahead: while the user does nothing, the
// entries below the cursor to the end of the next page, then those above it
// to the start of the page before, are read as the host-name row would read
// them (status, host name, the image's type), one between two looks at the
// input, so that a key that moves onto one of them finds it seen. Once they
// are read, nothing runs until the next key: the selector sleeps as before.
#include "console/input.h"
#include "dialogs/selector_state.h"
#include "platform/bios.h"
#include "system/dirlist.h"
#include "system/errors.h"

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
        STRING host_name;
        STRING label;
        STRING known;
        look_up_entry(entry, host_name, label, known);
    }
    Error = error;
}

}  // namespace selector
