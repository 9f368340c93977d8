#include "platform/terminal/key_gate.h"

namespace platform::term {

namespace {

// Ctrl+C reaches a running tool as a key: it must still be able to stop it.
constexpr uint8_t kCtrlC = 0x03;

}  // namespace

bool KeyGate::pass(const KeyStroke& key, bool screen_shown, Clock::time_point now, bool& ring) {
    ring = false;
    if (screen_shown || key.ch == kCtrlC) return true;
    if (!rang_ || now - last_bell_ >= kBellGap) {
        ring = true;
        rang_ = true;
        last_bell_ = now;
    }
    return false;
}

}  // namespace platform::term
