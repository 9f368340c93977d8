// Mouse reports on their way from the terminal into the mouse driver's state.
// The driver follows the mouse at once, except that a button change waits
// until the program has read the one before it: a click whose press and
// release arrive in one read still shows a polling program the held button.
#pragma once

#include <deque>

#include "platform/machine.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/picture.h"

namespace platform::term {

class MouseFeed {
public:
    // A change the program has not looked at for this long no longer holds
    // back the next one: the program is not reading the mouse (a line editor
    // waits for keys), and a PC would only show it the state it finds.
    static constexpr auto kUnseenHold = std::chrono::milliseconds(250);
    static constexpr size_t kMaxQueued = 256;

    void add(const InputEvent& report, const Mouse& driver, Clock::time_point now);
    // Moves the driver's state on as far as it may go now.
    void apply(Mouse& driver, const Layout& layout, Clock::time_point now);
    // The program reads the driver's state: the change it shows has been seen.
    void looked() { unseen_ = false; }
    size_t queued() const { return queue_.size(); }

private:
    struct Queued {
        InputEvent report;
        Clock::time_point arrived;
    };
    std::deque<Queued> queue_;
    bool unseen_ = false;
    Clock::time_point unseen_since_{};
};

}  // namespace platform::term
