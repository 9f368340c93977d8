/*
 * Feeds scripted strokes and mouse events to the input routines and checks the globals they leave
 * behind. Fresh_Program starts each case from a new state and returns the host that takes the
 * script. Queued events show in the globals only after a routine has read them.
 */
#include <gtest/gtest.h>

#include "console/input.h"
#include "platform/keymap.h"
#include "support/fresh.h"

namespace {

namespace keys = platform::keys;

TEST(Input, GetKeyFindingNothingClearsBothCodes) {
    platform::scripted::ScriptedHost& host = Fresh_Program();
    host.key(keys::Left).move(0, 0);
    Get_Key();
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(RawKey, 0x4B);
    // This call has to overwrite the 4B left by the first one; Key cannot show that, being 0 both
    // times.
    Get_Key();
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(RawKey, 0);
}

TEST(Input, KeysArriveAsTheBiosReportsThem) {
    struct Case { platform::KeyStroke stroke; BYTE key, raw; };
    // Left and keypad 4 share scan code 4B, so only Key tells them apart: 0 against '4'.
    const Case cases[] = {
        {keys::Enter, 0x0D, 0x1C}, {keys::Esc, 0x1B, 0x01}, {keys::Left, 0, 0x4B},
        {{'4', 0x4B}, '4', 0x4B},  // keypad 4 with Num Lock on
        {keys::F(1), 0, 0x3B}, {keys::CtrlBackspace, 0x7F, 0x0E},
    };
    for (const auto& c : cases) {
        platform::scripted::ScriptedHost& host = Fresh_Program();
        host.key(c.stroke);
        Wait_Key();
        EXPECT_EQ(Key, c.key);
        EXPECT_EQ(RawKey, c.raw);
    }
}

TEST(Input, ClearKeyDropsTypeAheadButKeepsTheLastKey) {
    platform::scripted::ScriptedHost& host = Fresh_Program();
    host.type("xabc").move(1, 1);
    Wait_Key();
    // Wait_Key has taken the x; three pumps bring a, b and c into the keyboard buffer, so that
    // Clear_Key has something to drop.
    for (int i = 0; i < 3; ++i) platform::host().pump(platform::pc(), platform::Poll::Key);
    EXPECT_EQ(platform::pc().keyboard.count(), 3);
    Clear_Key();
    EXPECT_EQ(Key, 'x');
    Get_Key();
    EXPECT_EQ(Key, 0);
}

TEST(Input, MouseInCellsAndButtonBits) {
    platform::scripted::ScriptedHost& host = Fresh_Program();
    host.move(79, 24).press(3);
    DOS_Get_Mouse();
    EXPECT_EQ(MX, 79);
    EXPECT_EQ(MY, 24);
    DOS_Get_Mouse();
    EXPECT_EQ(MB, 3);
    DOS_Set_Mouse(45, 12);
    EXPECT_EQ(MX, 79);  // set-position leaves the globals alone
    host.idle(1);
    DOS_Get_Mouse();
    EXPECT_EQ(MX, 45);
    EXPECT_EQ(MY, 12);
}

TEST(Input, ShowAndHideCountInMsWhileTheDriverKeepsItsOwnCounter) {
    Fresh_Program();
    DOS_Mouse_On();
    EXPECT_TRUE(platform::pc().mouse.visible());
    DOS_Mouse_On();
    DOS_Mouse_Off();
    EXPECT_EQ(MS, 1);
    // The driver's counter never rose above 0, so one hide too many hides the pointer.
    EXPECT_FALSE(platform::pc().mouse.visible());
    DOS_Mouse_Off();
    EXPECT_EQ(MS, 0);
    // The count has no floor: one hide below 0 wraps to 255.
    DOS_Mouse_Off();
    EXPECT_EQ(MS, 255);
}

}  // namespace
