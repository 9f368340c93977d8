// The DOS layer as a whole: a freshly started program has no open handles and
// no searches in progress, no directory listings or names kept, no critical-error handler, and stands on drive C:
// at its root.
#include "platform/dos/dos.h"

#include "platform/dos/internal.h"

namespace platform::dos {

void reset() {
    detail::close_all_handles();
    detail::forget_searches();
    detail::forget_listings();
    detail::forget_kept_names();
    reset_drives();
    detail::forget_program_paths();
    set_critical_handler(nullptr);  // the trap is off at program start
}

}  // namespace platform::dos
