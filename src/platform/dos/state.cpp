// The DOS layer as a whole: a freshly started program has no open handles and
// no searches in progress, no directory listings or names kept, no
// critical-error handler, no launch behind it, and stands on the start drive
// in the start directory.
#include "platform/dos/state.h"

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace platform::dos {

unsigned detail::next_generation() {
    static unsigned last = 0;
    return ++last;
}

detail::DosState& detail::state() {
    static DosState layer;
    return layer;
}

void reset() {
    detail::DosState& layer = detail::state();
    layer = detail::DosState(std::move(layer.map));
}

}  // namespace platform::dos
