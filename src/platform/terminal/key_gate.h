// Keys typed while the window is too small (or too large) to show the screen
// would act on a screen nobody sees: they are dropped, each with the bell,
// but the bell rings at most a few times a second.
#pragma once

#include <chrono>

#include "platform/machine.h"

namespace platform::term {

class KeyGate {
public:
    static constexpr std::chrono::milliseconds kBellGap{250};

    // Whether a key typed at `now` goes on to the keyboard; `ring` tells
    // whether the bell rings for one that does not.
    bool pass(const KeyStroke& key, bool screen_shown, Clock::time_point now, bool& ring);

private:
    bool rang_ = false;
    Clock::time_point last_bell_{};
};

}  // namespace platform::term
