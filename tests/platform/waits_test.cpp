// The program's waits on the virtual clock: which end at once, which sleep
// until input, and which keep the retrace's pace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/bios.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "support/fresh_machine.h"

namespace {

namespace bios = platform::bios;
using platform::kRetracePeriod;
using platform::scripted::ScriptedHost;

// One pass of the main screen's loop: a look for a key, the mouse, the retrace.
bool Main_Pass() {
    const bool key = bios::key_check();
    if (key) bios::key_read();
    bios::mouse_status();
    bios::wait_retrace();
    return key;
}

TEST(Waits, AfterAPassThatTookAKeyOrAMouseChangeEndAtOnce) {
    struct Case {
        const char* what;
        std::function<void(ScriptedHost&)> script;
    };
    const Case cases[] = {
        {"a key", [](ScriptedHost& h) { h.type("a"); }},
        {"a pointer move", [](ScriptedHost& h) { h.move(5, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost& host = Fresh_Machine();
        // The loop runs on the retrace grid, its mouse read once.
        host.idle(2);
        c.script(host);
        host.key(platform::keys::Esc);
        platform::pc().video.page(0)[0] = 'A';
        Main_Pass();  // shows the change, then sleeps until the input comes
        const auto t0 = host.now();
        Main_Pass();
        EXPECT_EQ(host.now(), t0) << "the pass that acts on it follows at once";
    }
}

TEST(Waits, AnUnchangedScreenSleepsUntilInputAndPollsNoMore) {
    ScriptedHost& host = Fresh_Machine();
    host.idle(500).type("x");
    platform::pc().video.page(0)[0] = 'A';
    const auto t0 = host.now();
    int passes = 0;
    while (!Main_Pass()) ++passes;
    EXPECT_EQ(host.input_sleeps(), 1);
    EXPECT_LE(passes, 2);
    EXPECT_LE(host.polls(), 6) << "the 500 idle polls pass while the program sleeps";
    EXPECT_GE(host.now() - t0, 400 * kRetracePeriod);
}

// How a wait goes is told by what the program did since the last one: only a
// look for input that found none, with the screen as it was, lets it sleep.
// A wait that a pass goes through on its way to drawing keeps the pace, so
// that what the pass draws next goes out without waiting for more input.
TEST(Waits, WhatThePassDidSinceTheLastWaitTellsHowTheNextGoes) {
    enum Course { At_Once, Paced, Until_Input };
    struct Case {
        const char* what;
        std::function<void()> pass;
        Course want;
    };
    const auto look_in_vain = [] { EXPECT_FALSE(bios::key_check()); };
    const auto draw = [] { platform::pc().video.page(0)[0] = 'B'; };
    const auto take_key = [] {
        platform::pc().keyboard.push(platform::keys::for_char('t'));
        ASSERT_TRUE(bios::key_check());
        bios::key_read();
    };
    const Case cases[] = {
        {"nothing: a wait on the way to drawing", [] {}, Paced},
        {"a drawing and no look", draw, Paced},
        {"a look for a key that found none", look_in_vain, Until_Input},
        {"a mouse read that changed nothing", [] { bios::mouse_status(); }, Until_Input},
        {"a look that found none, then a drawing", [&] { look_in_vain(); draw(); }, Paced},
        {"a drawing, then a look that found none", [&] { draw(); look_in_vain(); }, Paced},
        {"a key taken", take_key, At_Once},
        {"a key taken after a mouse read that found nothing",
         [&] { bios::mouse_status(); take_key(); }, At_Once},
        {"a pointer move", [] { platform::pc().mouse.set_position(100, 100); bios::mouse_status(); }, At_Once},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost& host = Fresh_Machine();
        host.idle(50).type("x");
        platform::pc().video.page(0)[0] = 'A';
        bios::mouse_status();  // the first read: what later ones are compared with
        bios::wait_retrace();  // the first picture
        c.pass();
        const auto t0 = host.now();
        const int sleeps = host.input_sleeps();
        bios::wait_retrace();
        switch (c.want) {
        case At_Once:
            EXPECT_EQ(host.now(), t0);
            EXPECT_EQ(host.input_sleeps(), sleeps);
            break;
        case Paced:
            EXPECT_EQ(host.now(), platform::next_retrace(t0)) << "to the next retrace and no further";
            EXPECT_EQ(host.input_sleeps(), sleeps);
            break;
        case Until_Input:
            EXPECT_EQ(host.input_sleeps(), sleeps + 1);
            EXPECT_GT(host.now() - t0, 40 * kRetracePeriod);
            break;
        }
    }
}

TEST(Waits, NoneSleepsUntilInputWhileSomethingIsPendingOrAButtonIsBusy) {
    struct Case {
        const char* what;
        std::function<void(ScriptedHost&)> before;
    };
    const Case cases[] = {
        {"a key in the buffer that the loop does not read",
         [](ScriptedHost&) { platform::pc().keyboard.push(platform::keys::Esc); }},
        {"pasted keys still queued", [](ScriptedHost&) { platform::pc().keyboard.pasted({'a', 0x1E}); }},
        {"a termination request", [](ScriptedHost&) { platform::request_termination(); }},
        {"a held button", [](ScriptedHost& h) { h.press(1); }},
        {"a button released just now", [](ScriptedHost& h) { h.press(1).release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost& host = Fresh_Machine();
        c.before(host);
        host.idle(40);
        // The loop that waits for the button to come up: retrace and mouse only.
        const auto t0 = host.now();
        for (int i = 0; i < 10; ++i) {
            bios::mouse_status();
            bios::wait_retrace();
        }
        EXPECT_EQ(host.input_sleeps(), 0);
        EXPECT_GE(host.now() - t0, 9 * kRetracePeriod) << "the waits keep the retrace's pace";
        platform::clear_termination_request();
        platform::pc().keyboard.reset();
    }
}

// A host like the terminal's: a key typed while the program sleeps is read
// into the machine by the sleep itself, which then ends.
class KeyDuringSleepHost : public ScriptedHost {
public:
    bool sleep_until(platform::Machine& pc, platform::Clock::time_point deadline) override {
        if (!key_due_) return ScriptedHost::sleep_until(pc, deadline);
        key_due_ = false;
        pc.keyboard.push(platform::keys::Esc);
        return true;
    }
    void type_during_next_sleep() { key_due_ = true; }

private:
    bool key_due_ = false;
};

// Right after a pass that changed the picture, the look for a key yields
// until the retrace; a key typed meanwhile is that look's, so that the loop's
// own wait for the retrace (which no new input would wake) does not hold it.
TEST(Waits, AKeyTypedWhileALookForKeysYieldsIsTakenByThatLook) {
    platform::pc().reset();
    auto owned = std::make_unique<KeyDuringSleepHost>();
    KeyDuringSleepHost& host = *owned;
    platform::install_host(std::move(owned));
    platform::clear_termination_request();
    host.idle(40);
    bios::teletype(0x41);  // the pass changes what is shown
    host.type_during_next_sleep();
    const auto t0 = host.now();
    EXPECT_TRUE(bios::key_check()) << "the key came while it yielded";
    EXPECT_EQ(bios::key_read().scan, platform::keys::Esc.scan);
    bios::mouse_status();
    bios::wait_retrace();
    EXPECT_LT(host.now() - t0, kRetracePeriod) << "no paced wait held the key";
}

TEST(Waits, AScriptThatEndsWhileTheProgramSleepsFailsClearly) {
    ScriptedHost& host = Fresh_Machine();
    host.idle(3);
    bios::wait_retrace();  // the first picture
    try {
        EXPECT_FALSE(bios::key_check());
        bios::wait_retrace();
        FAIL() << "the sleep should have ended the script";
    } catch (const platform::scripted::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("sleeps until input"), std::string::npos) << e.what();
    }
}

TEST(Waits, ABlockingKeyReadSleepsUntilTheKeyAfterOnePicture) {
    ScriptedHost& host = Fresh_Machine();
    host.idle(200).type("k");
    platform::pc().video.page(0)[0] = 'Q';
    EXPECT_EQ(bios::key_read().ch, 'k');
    ASSERT_FALSE(host.frames().empty());
    EXPECT_EQ(host.frames().back().ch(0, 0), 'Q');
    EXPECT_EQ(host.input_sleeps(), 1);
    EXPECT_LE(host.polls(), 4);
}

}  // namespace
