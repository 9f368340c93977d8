#include <gtest/gtest.h>

#include "platform/keymap.h"
#include "platform/machine.h"

namespace {

namespace keys = platform::keys;

TEST(Keyboard, HoldsFifteenKeysAndDropsTheSixteenth) {
    platform::Keyboard kb;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.push({static_cast<uint8_t>('a' + i), 0x1E}));
    EXPECT_FALSE(kb.push({'z', 0x2C}));
    EXPECT_EQ(kb.count(), 15);
    EXPECT_EQ(kb.pop().ch, 'a');
    kb.flush();
    EXPECT_FALSE(kb.available());
    EXPECT_EQ(kb.head(), kb.tail());
}

TEST(Keyboard, TheRingKeepsOrderAndRoomWhereverItsPointersStand) {
    platform::Keyboard kb;
    // Each round moves both pointers on by 15, so they start from every slot in turn.
    for (int start = 0; start < 20; ++start) {
        for (int i = 0; i < 15; ++i) {
            ASSERT_TRUE(kb.push({static_cast<uint8_t>(i), static_cast<uint8_t>(start)})) << start << " " << i;
        }
        ASSERT_FALSE(kb.push({0xFF, 0xFF})) << "a sixteenth key at " << start;
        for (int i = 0; i < 15; ++i) {
            const platform::KeyStroke k = kb.pop();
            ASSERT_EQ(k.ch, i) << start;
            ASSERT_EQ(k.scan, start);
        }
        ASSERT_FALSE(kb.available());
    }
    // Emptying by head := tail works with the tail behind the head in the ring too.
    for (int i = 0; i < 10; ++i) kb.push({1, 1});
    EXPECT_LT(kb.tail(), kb.head());
    EXPECT_EQ(kb.count(), 10);
    kb.flush();
    EXPECT_EQ(kb.count(), 0);
    EXPECT_FALSE(kb.available());
}

TEST(KeyMap, EveryPrintableCharacterHasTheScanCodeOfItsUsKey) {
    // Row by row of the US keyboard, a few keys each, both shift states.
    struct Case {
        const char* chars;
        uint8_t scan;
    };
    const Case cases[] = {
        {"1!", 0x02}, {"2@", 0x03}, {"6^", 0x07}, {"0)", 0x0B}, {"-_", 0x0C}, {"=+", 0x0D},
        {"qQ", 0x10}, {"pP", 0x19}, {"[{", 0x1A}, {"]}", 0x1B},
        {"aA", 0x1E}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28}, {"`~", 0x29},
        {"\\|", 0x2B}, {"zZ", 0x2C}, {"mM", 0x32}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35},
        {" ", 0x39},
    };
    for (const Case& c : cases) {
        for (const char* p = c.chars; *p; ++p) {
            EXPECT_EQ(keys::for_char(static_cast<uint8_t>(*p)), (platform::KeyStroke{static_cast<uint8_t>(*p), c.scan}))
                << "'" << *p << "'";
        }
    }
    for (int ch = 0x20; ch < 0x7F; ++ch) EXPECT_NE(keys::scan_for_ascii(static_cast<uint8_t>(ch)), 0) << char(ch);
}

TEST(KeyMap, ControlAndAltCombinationsAndTheNamedKeys) {
    struct Case {
        const char* name;
        platform::KeyStroke got, want;
    };
    const Case cases[] = {
        {"ctrl a", keys::for_char(0x01), {0x01, 0x1E}},
        {"ctrl c", keys::for_char(0x03), {0x03, 0x2E}},
        {"ctrl z", keys::for_char(0x1A), {0x1A, 0x2C}},
        {"08h is backspace", keys::for_char(0x08), {0x08, 0x0E}},
        {"09h is tab", keys::for_char(0x09), {0x09, 0x0F}},
        {"0Dh is enter", keys::for_char(0x0D), {0x0D, 0x1C}},
        {"1Bh is esc", keys::for_char(0x1B), {0x1B, 0x01}},
        {"beyond ascii", keys::for_char(0x82), {0x82, 0}},
        {"alt q", keys::alt('q'), {0, 0x10}},
        {"alt shift m", keys::alt('M'), {0, 0x32}},
        {"f1", keys::F(1), {0, 0x3B}},
        {"f10", keys::F(10), {0, 0x44}},
        {"ctrl backspace", keys::CtrlBackspace, {0x7F, 0x0E}},
        {"ins", keys::Ins, {0, 0x52}},
        {"del", keys::Del, {0, 0x53}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Keyboard, KeysArrivingTogetherEnterOneAtATime) {
    platform::Keyboard kb;
    EXPECT_TRUE(kb.typed({'a', 0x1E}, false));
    EXPECT_TRUE(kb.typed({'b', 0x30}, true));
    EXPECT_TRUE(kb.typed({'c', 0x2E}, true));
    EXPECT_EQ(kb.count(), 1);
    EXPECT_EQ(kb.paste_queue().size(), 2u);
    // A later burst waits behind the keys still queued, so the order holds.
    EXPECT_TRUE(kb.typed({'d', 0x20}, false));
    EXPECT_EQ(kb.count(), 1);
    EXPECT_EQ(kb.paste_queue().back().key.ch, 'd');
    // A burst is kept whole up to 256 keys behind its first, and no more.
    platform::Keyboard burst;
    int taken = 0;
    for (int i = 0; i < 300; ++i) taken += burst.typed({'k', 0x25}, i > 0) ? 1 : 0;
    EXPECT_EQ(taken, 1 + platform::Keyboard::kTypedWaiting);
    // With nothing queued, a full buffer still refuses a lone key: a program
    // that does not read keeps the buffer's 15.
    platform::Keyboard full;
    for (int i = 0; i < 15; ++i) full.push({'x', 0x2D});
    EXPECT_FALSE(full.typed({'y', 0x15}, false));
}

TEST(Keyboard, AQueuedKeyEntersOnlyAnEmptyBufferAndOneAtATime) {
    platform::Keyboard kb;
    kb.feed_from_paste_queue();  // nothing queued: nothing happens
    EXPECT_FALSE(kb.available());
    kb.push({'a', 0x1E});
    kb.pasted({'b', 0x30});
    kb.pasted({'c', 0x2E});
    kb.feed_from_paste_queue();  // a key waits: the queue waits too
    EXPECT_EQ(kb.count(), 1);
    EXPECT_EQ(kb.paste_queue().size(), 2u);
    EXPECT_EQ(kb.pop().ch, 'a');
    kb.feed_from_paste_queue();
    EXPECT_EQ(kb.count(), 1);
    EXPECT_EQ(kb.pop().ch, 'b');
    kb.feed_from_paste_queue();
    EXPECT_EQ(kb.pop().ch, 'c');
    EXPECT_TRUE(kb.paste_queue().empty());
}

}  // namespace

namespace {

std::string drain(platform::Keyboard& kb) {
    std::string read;
    for (;;) {
        kb.feed_from_paste_queue();
        if (!kb.available()) return read;
        read += static_cast<char>(kb.pop().ch);
    }
}

TEST(Keyboard, KeysTypedDuringAPasteWaitBehindItAndAreNotDropped) {
    platform::Keyboard kb;
    for (int i = 0; i < 300; ++i) kb.pasted(keys::for_char('p'));
    EXPECT_TRUE(kb.typed(keys::for_char('q'), false));
    // Only typed keys count against the 256 that may wait.
    int taken = 1;
    for (int i = 0; i < 300; ++i) taken += kb.typed(keys::for_char('k'), true) ? 1 : 0;
    EXPECT_EQ(taken, platform::Keyboard::kTypedWaiting);
    EXPECT_EQ(drain(kb), std::string(300, 'p') + "q" + std::string(255, 'k'));
}

TEST(Keyboard, EscTypedDuringAPasteDropsWhatIsLeftOfIt) {
    platform::Keyboard kb;
    EXPECT_TRUE(kb.typed(keys::for_char('a'), false));
    EXPECT_TRUE(kb.typed(keys::for_char('b'), true));  // typed before the paste: kept
    for (char c : std::string("pasted")) kb.pasted(keys::for_char(c));
    EXPECT_EQ(kb.pop().ch, 'a');
    kb.feed_from_paste_queue();
    EXPECT_EQ(kb.pop().ch, 'b');
    kb.feed_from_paste_queue();
    EXPECT_EQ(kb.pop().ch, 'p');  // what entered before the Esc stays read
    EXPECT_TRUE(kb.typed(keys::Esc, false));
    kb.pasted(keys::for_char('n'));  // a later paste is kept
    EXPECT_EQ(drain(kb), "\x1bn");
}

}  // namespace
