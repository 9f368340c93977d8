// A running program's output on the page and in the picture, and the user's
// terminal while it runs.
#include "platform/dos/exec_page.h"

#include <termios.h>

#include <chrono>

#include "platform/bios.h"
#include "platform/runtime.h"

namespace platform::dos::detail {

TerminalSignalsOff::TerminalSignalsOff() {
    if (!host().live_input()) return;
    fd_ = host().input_fd();
    if (fd_ < 0 || ::tcgetattr(fd_, &saved_) != 0) {
        fd_ = -1;
        return;
    }
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    ::tcsetattr(fd_, TCSANOW, &t);
}

TerminalSignalsOff::~TerminalSignalsOff() {
    if (fd_ >= 0) ::tcsetattr(fd_, TCSANOW, &saved_);
}

void PageOutput::show(uint8_t code) {
    if (code == 0x07 && !bell_.rings(host().now())) return;
    if (code == 0x09) {
        do {
            bios::teletype(' ');
        } while (bios::cursor().col % 8 != 0);
    } else {
        bios::teletype(code);
    }
    if (!unshown_) {
        unshown_ = true;
        // Output is shown by the first picture of a later retrace than the
        // one it came in: a picture taken earlier in that retrace (by the
        // caller, just before the launch) may not hold it.
        due_ = next_retrace(host().now());
    }
}

void PageOutput::present() {
    if (!unshown_ || host().now() < due_) return;
    present_if_due();
    unshown_ = false;
}

int PageOutput::wait_limit_ms() const {
    if (!unshown_) return -1;
    const auto left = due_ - host().now();
    const int limit = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    return limit < 0 ? 0 : limit;
}

void PageOutput::waited_idle() {
    // The picture waits for the next retrace; a virtual clock gets there here.
    if (unshown_) host().sleep_until(pc(), due_);
}

void PageOutput::finish() {
    if (!unshown_) return;
    host().sleep_until(pc(), due_);
    present();
}

}  // namespace platform::dos::detail
