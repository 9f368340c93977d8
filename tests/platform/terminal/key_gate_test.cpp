// Keys typed while no screen is shown are dropped, with a bell that does not
// ring more often than a few times a second.
#include <gtest/gtest.h>

#include "platform/keymap.h"
#include "platform/terminal/key_gate.h"

namespace {

using platform::Clock;
using platform::term::KeyGate;
using std::chrono::milliseconds;
namespace keys = platform::keys;

TEST(KeyGate, KeysPassWhileTheScreenIsShown) {
    KeyGate gate;
    bool ring = true;
    const Clock::time_point t{};
    for (const platform::KeyStroke key : {keys::for_char('s'), keys::Tab, keys::Enter}) {
        EXPECT_TRUE(gate.pass(key, true, t, ring));
        EXPECT_FALSE(ring);
    }
}

TEST(KeyGate, KeysTypedUnseenAreDroppedAndTheBellIsHeldToAFewASecond) {
    KeyGate gate;
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
    struct Step { int at_ms; bool rings; };
    // A burst rings once; the next bell comes a quarter of a second after the last.
    const Step steps[] = {{0, true}, {1, false}, {100, false}, {249, false}, {250, true},
                          {260, false}, {600, true}, {2000, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at_ms);
        bool ring = false;
        EXPECT_FALSE(gate.pass(keys::for_char('s'), false, t0 + milliseconds(s.at_ms), ring));
        EXPECT_EQ(ring, s.rings);
    }
}

// A tool running in a window too small still hears Ctrl+C, which comes as a key then.
TEST(KeyGate, CtrlCAlwaysPasses) {
    KeyGate gate;
    bool ring = true;
    EXPECT_TRUE(gate.pass(platform::KeyStroke{0x03, 0x2E}, false, Clock::time_point{}, ring));
    EXPECT_FALSE(ring);
}

}  // namespace
