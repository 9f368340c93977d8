// The host for tests: a virtual clock on which retraces pass at once, a script
// of keys and mouse actions that the program consumes as it polls, and every
// presented picture kept as a frame.
//
// Delivery: keys are handed over when the program reads the keyboard, mouse
// actions when it reads the mouse; a blocking key read also takes the mouse
// actions that stand before the next key. idle(n) holds the script for n
// polls of either kind; call(f) runs f when the script reaches it. A program
// that waits for a key after the script has ended, or polls on with nothing
// it can take, fails with ScriptError instead of looping for ever.
//
// Time: a wait lets the virtual clock jump to its end; input never arrives
// in the middle of one. A program that sleeps until input finds its clock at
// the next step that is not an idle one (the idle polls it would have made
// pass as frames); when the script has ended there, it fails with ScriptError.
// Since the jump hides how early a sleep came, each sleep until input keeps
// the picture shown when it began.
#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace platform::scripted {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Frame {
    std::array<uint8_t, kCellBytes> cells{};  // character, attribute, row after row
    CursorPos cursor;
    bool cursor_visible = false;
    bool blink = true;
    bool pointer_visible = false;
    int pointer_col = 0;
    int pointer_row = 0;
    bool operator==(const Frame&) const = default;

    uint8_t ch(int col, int row) const { return cells[(row * kCols + col) * 2]; }
    uint8_t attr(int col, int row) const { return cells[(row * kCols + col) * 2 + 1]; }
    std::string text(int col, int row, int len) const;
};

// A sleep until input: the picture the user looks at while the program
// sleeps, and the step it wakes for.
struct InputSleep {
    size_t wakes_at = 0;  // index of that step; the script's length when it has ended
    Frame picture;        // the last presented
};

class ScriptedHost : public Host {
public:
    // Script building; each returns *this so that steps chain.
    ScriptedHost& key(KeyStroke k);
    ScriptedHost& key(uint8_t ch, uint8_t scan) { return key(KeyStroke{ch, scan}); }
    ScriptedHost& type(std::string_view text);  // each byte as the US key that types it
    ScriptedHost& move(int col, int row);       // pointer to a cell
    ScriptedHost& buttons(uint8_t bits);        // button state from now on
    ScriptedHost& press(uint8_t bits = 1) { return buttons(bits); }
    ScriptedHost& release() { return buttons(0); }
    ScriptedHost& click(int col, int row, uint8_t bits = 1) { return move(col, row).press(bits).release(); }
    ScriptedHost& wheel(int notches);           // positive towards the user (down)
    ScriptedHost& idle(int polls);
    ScriptedHost& call(std::function<void()> f);
    ScriptedHost& paste(std::string_view text);  // a bracketed paste of CP437 text

    bool script_done() const { return next_ >= events_.size(); }
    size_t steps() const { return events_.size(); }  // the index the next step added will have
    size_t events_left() const { return events_.size() - next_; }
    const std::vector<Frame>& frames() const { return frames_; }
    int beeps() const { return beeps_; }
    int presents() const { return presents_; }
    int sleeps() const { return sleeps_; }  // how often the program gave the processor away
    int input_sleeps() const { return input_sleeps_; }  // of those, how often until input
    // The sleeps until input in order; sleeps in a row that wake for the same
    // step over the same picture are one entry (input_sleeps() counts them all).
    const std::vector<InputSleep>& input_sleep_log() const { return input_sleep_log_; }
    long polls() const { return polls_; }  // how often the program asked for input
    // The picture the host would show now: the active page's cells as video
    // memory holds them, and where the pointer stands over them while it is shown.
    Frame snapshot(const Machine& pc) const;

    // Host
    void pump(Machine& pc, Poll what) override;
    void present(const Machine& pc) override;
    bool sleep_until(Machine& pc, Clock::time_point deadline) override;
    void sleep_until_input(Machine& pc) override;
    Clock::time_point now() const override { return now_; }
    void beep() override { ++beeps_; }

    // Polls in a row that could take nothing before the script counts as stuck.
    static constexpr long kStuckPolls = 2'000'000;

private:
    struct Event {
        enum Kind { Key, Move, Buttons, Idle, Call, Paste, Wheel } kind;
        explicit Event(Kind k) : kind(k) {}
        KeyStroke stroke{};
        int col = 0;
        int row = 0;
        uint8_t bits = 0;
        int count = 0;
        std::function<void()> fn;
        std::string text;
    };

    bool deliver_one(Machine& pc, Poll what);
    std::string describe_head() const;

    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<Frame> frames_;
    Clock::time_point now_{};
    long stuck_ = 0;
    int beeps_ = 0;
    int presents_ = 0;
    int sleeps_ = 0;
    int input_sleeps_ = 0;
    std::vector<InputSleep> input_sleep_log_;
    long polls_ = 0;
};

// A freshly started program: the machine as at power-on, a new scripted host
// installed. Returns the host to script.
ScriptedHost& install_fresh();

}  // namespace platform::scripted
