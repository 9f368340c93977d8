// The main screen's keys for its options, which stand for the clicks on
// them, and the help page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "platform/keymap.h"
#include "support/version_text.h"

namespace {

namespace keys = platform::keys;
using app_test::Attr;
using app_test::Ch;
using app_test::Text;

// Everything a key or a click on the main screen can change.
struct Outcome {
    BYTE col, row, lpt, devos, dbl, fast, read, write, echo;
    std::string bank, address;
    int beeps;
    std::vector<uint8_t> picture;
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o) {
    return "selection (" + std::to_string(o.col) + ", " + std::to_string(o.row) + ") LPT" + std::to_string(o.lpt) +
           " Dev OS " + std::to_string(o.devos) + " double " + std::to_string(o.dbl) + " fast " +
           std::to_string(o.fast) + " read " + std::to_string(o.read) + " write " + std::to_string(o.write) +
           " Bank " + o.bank + " Address " + o.address + " beeps " + std::to_string(o.beeps);
}

class MainKeys : public app_test::Front {
protected:
    // Keys for the main loop, one pass each: the idle step keeps the mouse
    // steps that follow for the passes after the key's.
    void Keys(std::initializer_list<platform::KeyStroke> strokes) {
        for (const platform::KeyStroke& k : strokes) host().key(k).idle(1);
    }
    Outcome Seen() {
        Outcome o{BankCol, BankRow, LPT, DevOS1, double_bank, fast_transfert, ReadMode, WriteMode, CommandLine,
                  Bank, Address, host().beeps(), {}};
        o.picture.assign(app_test::Page0(), app_test::Page0() + 4000);
        return o;
    }
    // A fresh program with Dev OS as given, the script's steps, then what
    // they left once their passes are over, and a quit.
    Outcome Run_With(BYTE devos, const std::function<void()>& steps) {
        Restart();
        DevOS1 = devos;
        BankCol = 0;
        BankRow = 2;  // Pitfall II: the type code can step both ways
        Outcome seen;
        steps();
        host().idle(3).call([&] { seen = Seen(); });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
        return seen;
    }
    Outcome Untouched(BYTE devos) {
        return Run_With(devos, [] {});
    }
};

// Every new key against the click it stands for: the same settings and the
// same picture afterwards, with Dev OS off and on (where its locks make both
// do nothing).
TEST_F(MainKeys, EachKeyDoesWhatItsClickDoes) {
    struct Case {
        const char* name;
        platform::KeyStroke key;
        int col, row;
        uint8_t button;
        const char* typed;  // into the editor the key and the click open
        bool locked;        // Dev OS locks it
    };
    const Case cases[] = {
        {"F2 Dev OS", keys::F(2), 10, 17, 1, nullptr, false},
        {"F3 Fast Transfer", keys::F(3), 10, 19, 1, nullptr, true},
        {"F4 Double Write", keys::F(4), 10, 21, 1, nullptr, true},
        {"F5 Read Mode", keys::F(5), 50, 17, 1, nullptr, true},
        {"F6 Write Addr", keys::F(6), 50, 19, 1, nullptr, true},
        {"F7 LPT Port up", keys::F(7), 50, 21, 1, nullptr, false},
        {"Shift+F7 LPT Port down", {0, 0x5A}, 50, 21, 2, nullptr, false},
        {"F8 Bank", keys::F(8), 30, 19, 1, "5a", true},
        {"F9 Address", keys::F(9), 30, 21, 1, "1C", true},
        {"+ next type", keys::for_char('+'), 30, 17, 1, nullptr, false},
        {"- previous type", keys::for_char('-'), 30, 17, 2, nullptr, false},
        {"keypad +", {'+', 0x4E}, 30, 17, 1, nullptr, false},
        {"keypad -", {'-', 0x4A}, 30, 17, 2, nullptr, false},
    };
    for (const Case& c : cases) {
        for (BYTE devos : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", Dev OS " + std::to_string(devos));
            auto type = [&] {
                if (c.typed == nullptr) return;
                for (const char* t = c.typed; *t; ++t) Keys({keys::for_char(static_cast<uint8_t>(*t))});
                Keys({keys::Enter});
            };
            const Outcome by_key = Run_With(devos, [&] {
                Keys({c.key});
                if (!(c.locked && devos == 1)) type();
            });
            const Outcome by_click = Run_With(devos, [&] {
                // Back where the pointer starts, so that both pictures show it alike.
                host().move(c.col, c.row).press(c.button).release().move(45, 12);
                if (!(c.locked && devos == 1)) type();
            });
            EXPECT_TRUE(by_key == by_click) << "key: " << Describe(by_key) << "\nclick: " << Describe(by_click)
                                            << (by_key.picture == by_click.picture ? "" : "\nthe pictures differ");
            const bool changed = !(by_key == Untouched(devos));
            EXPECT_EQ(changed, !(c.locked && devos == 1)) << Describe(by_key);
        }
    }
}

// A key acts once per press, and the other keys the PC program left unused
// still do nothing.
TEST_F(MainKeys, OtherKeysStillDoNothing) {
    for (platform::KeyStroke k : {keys::F(10), platform::KeyStroke{0, 0x54}, platform::KeyStroke{0, 0x5B},
                                  keys::for_char('x'), keys::for_char('='), keys::PgUp}) {
        SCOPED_TRACE(std::to_string(k.ch) + "/" + std::to_string(k.scan));
        const Outcome pressed = Run_With(0, [&] { Keys({k}); });
        EXPECT_TRUE(pressed == Untouched(0)) << Describe(pressed);
    }
}

TEST_F(MainKeys, TheTypeKeysStepOverWhatTheArrowsStepOver) {
    struct Case { platform::KeyStroke key; BYTE devos; int from_col, from_row, want_col, want_row; };
    const Case cases[] = {
        {keys::for_char('+'), 0, 1, 9, 0, 0},  // wraps to the first 2600 type
        {keys::for_char('-'), 0, 1, 9, 1, 7},  // over the empty slot
        {keys::for_char('-'), 1, 1, 9, 1, 6},  // and over the types Dev OS cannot send
        {keys::for_char('+'), 1, 1, 2, 1, 6},
    };
    for (const Case& c : cases) {
        Restart();
        DevOS1 = c.devos;
        BankCol = static_cast<BYTE>(c.from_col);
        BankRow = static_cast<BYTE>(c.from_row);
        Keys({c.key});
        host().idle(3).call([&] {
            EXPECT_EQ(BankCol, c.want_col);
            EXPECT_EQ(BankRow, c.want_row);
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// F1 and ? show the help page in a window with a shadow over the main
// screen; any key closes it, and that key does nothing else.
TEST_F(MainKeys, HelpPageOpensOverTheScreenAndAnyKeyGivesItBack) {
    struct Case { const char* name; platform::KeyStroke open, close; };
    const Case cases[] = {
        {"F1, closed with Esc", keys::F(1), keys::Esc},
        {"?, closed with a space", keys::for_char('?'), keys::for_char(' ')},
        {"F1, closed with q, which does not quit", keys::F(1), keys::for_char('q')},
        {"?, closed with s, which opens no selector", keys::for_char('?'), keys::for_char('s')},
        {"F1, closed with F3, which changes nothing", keys::F(1), keys::F(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::vector<uint8_t> before;
        host().idle(2).call([&] { before.assign(app_test::Page0(), app_test::Page0() + 4000); });
        Keys({c.open});
        host().call([&] {
            // The corners of the frame, white on blue.
            EXPECT_EQ(Ch(2, 1), 0xC9);
            EXPECT_EQ(Ch(77, 1), 0xBB);
            EXPECT_EQ(Ch(2, 22), 0xC8);
            EXPECT_EQ(Ch(77, 22), 0xBC);
            for (auto [col, row] : {std::pair{2, 1}, {77, 1}, {2, 22}, {77, 22}, {3, 2}, {76, 21}})
                EXPECT_EQ(Attr(col, row), 0x1F) << col << ", " << row;
            EXPECT_EQ(Ch(3, 2), ' ');
            // The shadow: two columns right and one row below, the screen's
            // characters kept in dark grey on black; the cells beside it untouched.
            for (auto [col, row] : {std::pair{78, 2}, {79, 2}, {79, 23}, {4, 23}, {77, 23}}) {
                EXPECT_EQ(Attr(col, row), 0x08) << col << ", " << row;
                EXPECT_EQ(Ch(col, row), before[(row * 80 + col) * 2]) << col << ", " << row;
            }
            for (auto [col, row] : {std::pair{78, 1}, {79, 1}, {3, 23}, {2, 23}}) {
                EXPECT_EQ(Attr(col, row), before[(row * 80 + col) * 2 + 1]) << col << ", " << row;
                EXPECT_EQ(Ch(col, row), before[(row * 80 + col) * 2]) << col << ", " << row;
            }
            EXPECT_EQ(Text(30, 1, 21), "   Keys and Clicks   ");
            EXPECT_EQ(Text(4, 3, 56), "Main screen: click a field or a button, or press its key");
            EXPECT_EQ(Attr(4, 3), 0x1E) << "a heading, yellow on blue";
            EXPECT_EQ(Text(4, 8, 70), "  F2  Dev OS 0.1         F3  Fast Transfer: -f    F4  Double Write: -d");
            EXPECT_EQ(Attr(6, 8), 0x1F);
            EXPECT_EQ(Text(26, 21, 28), "*** Press a Key to Close ***");
            EXPECT_TRUE(platform::pc().mouse.visible());
        });
        Keys({c.close});
        host().idle(3).call([&] {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), app_test::Page0())) << "the main screen is back";
            EXPECT_EQ(TolvaneCtrl, 0);
            EXPECT_EQ(fast_transfert, 1);
            EXPECT_TRUE(platform::pc().mouse.visible());
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

// Keys typed before the page showed are dropped, so they cannot close it unseen.
TEST_F(MainKeys, HelpPageWaitsForAKeyTypedWhileItShows) {
    host().type("?").call([] { platform::pc().keyboard.push(keys::for_char('x')); });
    host().idle(2).call([] { EXPECT_EQ(Text(26, 21, 28), "*** Press a Key to Close ***"); });
    host().type(" ").idle(3).call([] { EXPECT_EQ(Text(6, 0, Title_Width()), Title_Text()); });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

TEST_F(MainKeys, SendAgainBeforeAnyChoiceDoesNothing) {
    for (const char* key : {"a", "A"}) {
        SCOPED_TRACE(key);
        Restart();
        host().type(key).idle(3).call([] {
            EXPECT_EQ(TolvaneCtrl, 0);
            EXPECT_EQ(Text(6, 0, Title_Width()), Title_Text());
            EXPECT_NE(Ch(16, 3), 0xC9) << "no selector";
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
    }
}

}  // namespace
