// The emulated PC: colour text memory and its video state, the BIOS keyboard
// buffer and the mouse driver's state. Knows the PC's rules, not the host's.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace platform {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kPages = 8;
constexpr int kPageBytes = 4096;
constexpr int kCellBytes = kCols * kRows * 2;  // 4000; the last 96 bytes of a page are not cells

using Clock = std::chrono::steady_clock;

// The colour text mode refreshes 70 times a second.
constexpr auto kRetracePeriod = std::chrono::nanoseconds(1'000'000'000 / 70);

struct KeyStroke {
    uint8_t ch = 0;
    uint8_t scan = 0;
    bool operator==(const KeyStroke&) const = default;
};

struct CursorPos {
    uint8_t col = 0;
    uint8_t row = 0;
    bool operator==(const CursorPos&) const = default;
};

// Each part of the PC starts as its constructor and member initializers say,
// and its reset makes it afresh: after a reset and at start it cannot differ.
class Video {
public:
    Video();
    void reset() { *this = Video(); }

    uint8_t* memory() { return memory_.data(); }
    const uint8_t* memory() const { return memory_.data(); }
    uint8_t* page(uint8_t p) { return memory_.data() + (p & 7) * kPageBytes; }
    const uint8_t* page(uint8_t p) const { return memory_.data() + (p & 7) * kPageBytes; }

    // The BIOS data area byte 62h.
    uint8_t active_page() const { return active_page_; }
    void set_active_page(uint8_t p) { active_page_ = p & 7; }

    CursorPos cursor(uint8_t p) const { return cursor_[p & 7]; }
    void set_cursor(uint8_t p, uint8_t col, uint8_t row) { cursor_[p & 7] = {col, row}; }

    // Cursor shape as the BIOS keeps it: start and end scan lines; bit 20h of the start hides it.
    uint8_t cursor_start() const { return cursor_start_; }
    uint8_t cursor_end() const { return cursor_end_; }
    void set_cursor_shape(uint8_t start, uint8_t end) { cursor_start_ = start; cursor_end_ = end; }
    bool cursor_visible() const { return (cursor_start_ & 0x20) == 0; }

    // true: attribute bit 7 blinks; false: it selects bright paper.
    bool blink() const { return blink_; }
    void set_blink(bool on) { blink_ = on; }

    // BIOS teletype output on the active page. Returns true when the code was a bell.
    bool teletype(uint8_t code);
    // The same for a code drawn as its glyph whatever it is: controls move nothing.
    void teletype_glyph(uint8_t code);

private:
    void scroll_up(uint8_t p);

    std::array<uint8_t, kPages * kPageBytes> memory_{};
    std::array<CursorPos, kPages> cursor_{};
    uint8_t active_page_ = 0;
    uint8_t cursor_start_ = 6;
    uint8_t cursor_end_ = 7;
    bool blink_ = true;
};

// The BIOS type-ahead buffer: 16 slots in a ring, one always free, so 15 keys wait at most.
class Keyboard {
public:
    static constexpr int kSlots = 16;

    void reset() { *this = Keyboard(); }
    // The keyboard interrupt's store; false when the buffer is full (the BIOS beeps and drops it).
    bool push(KeyStroke k);
    bool available() const { return head_ != tail_; }
    KeyStroke peek() const { return slots_[head_]; }
    KeyStroke pop();
    // What Clear_Key does: head := tail.
    void flush() { head_ = tail_; }
    int count() const { return (tail_ - head_ + kSlots) % kSlots; }
    int head() const { return head_; }
    int tail() const { return tail_; }

    // A key the user typed. Keys that reach the host together (a fast
    // typist, a macro, a multiplexer's send-keys) enter one at a time, as if
    // typed apart: the first goes into the buffer, those that follow it in the
    // burst wait in the paste queue, and so does every key typed while keys
    // wait there, behind them, so that none of a burst the program reads is
    // lost. False when kTypedWaiting typed keys already wait there, or, for a
    // key typed alone, when the buffer's 15 places are full (the BIOS beeps
    // and drops the key): a program that does not read keeps its 15.
    // Esc typed while pasted keys wait drops them: the rest of the paste is
    // not wanted.
    static constexpr int kTypedWaiting = 256;
    bool typed(KeyStroke k, bool follows_in_burst);
    // A key of a bracketed paste: it waits in the paste queue.
    void pasted(KeyStroke k);

    // Keys waiting to enter the buffer, oldest first. They enter one at a
    // time, each when the program next looks for a key and finds the buffer
    // empty, so that the queue drains as fast as the program reads keys.
    struct Waiting {
        KeyStroke key;
        bool pasted = false;
    };
    std::deque<Waiting>& paste_queue() { return paste_; }
    // The next waiting key enters the buffer when the buffer is empty.
    void feed_from_paste_queue();

private:
    std::array<KeyStroke, kSlots> slots_{};
    int head_ = 0;
    int tail_ = 0;
    std::deque<Waiting> paste_;
};

// The mouse driver's state, in virtual coordinates of 8 units per cell.
class Mouse {
public:
    static constexpr int kMaxX = 639;
    static constexpr int kMaxY = 199;

    void reset() { *this = Mouse(); }
    int x() const { return x_; }
    int y() const { return y_; }
    uint8_t buttons() const { return buttons_; }
    void set_position(int x, int y);
    void set_buttons(uint8_t b) { buttons_ = b & 7; }
    // The wheel, as the drivers with wheel support count it: notches turned
    // since the program last read the state, positive towards the user
    // (down), held within a signed byte.
    void turn_wheel(int notches) { wheel_ = std::clamp(wheel_ + notches, -128, 127); }
    int wheel() const { return wheel_; }
    int take_wheel() {
        const int turned = wheel_;
        wheel_ = 0;
        return turned;
    }
    // The driver's internal counter: starts at -1, show raises it to at most 0, hide lowers it.
    void show() { if (counter_ < 0) ++counter_; }
    void hide() { --counter_; }
    int counter() const { return counter_; }
    bool visible() const { return counter_ == 0; }

private:
    int x_ = 320;
    int y_ = 96;
    uint8_t buttons_ = 0;
    int wheel_ = 0;
    int counter_ = -1;
};

// What the BIOS's waits remember from one wait to the next, to know how the
// program's pass between them went: whether it looked for input and found
// none, took some, or changed what the user sees. Times are on the clock of
// the host in use; a new host starts with a new record.
class Waits {
public:
    // How a wait goes once it has presented the picture.
    enum class Course {
        AtOnce,      // ends now: the pass that acts on the input taken follows without delay
        UntilInput,  // sleeps until input: the program is idle at a place it comes back to
        Paced,       // until its end or until input arrives
        Held,        // until its end, input or not: loops count passes while a button is busy
    };

    // The program looked for input; `took` whether it found some.
    void looked(bool took) { (took ? took_input_ : looked_in_vain_) = true; }

    // As a wait begins, with the picture it presents. It may sleep until input
    // only if, since the last wait, the program looked for input and found
    // none, and nothing visible changed: a wait that a pass goes through on its
    // way to drawing has not looked since the last one and keeps the pace.
    Course begin(const Video& video, const Mouse& mouse, bool input_pending, bool buttons_busy);

    // Whether a button is down or came up less than the afterglow ago: the
    // short wait outlasts a release by as long as a count of held passes takes
    // to run out, so that such a count ends in the same time either way.
    bool buttons_busy(uint8_t buttons, Clock::time_point now);

    // A mouse read, which counts as a look for input: true when it changed
    // anything since the last read (a first read changes nothing).
    bool mouse_read(int x, int y, uint8_t buttons, int wheel);

    // A loop that waits for the retrace itself needs no yield of its own when
    // it next looks for a key: one wake-up a frame instead of two.
    void paced() { paced_since_key_check_ = true; }
    bool take_paced() { return std::exchange(paced_since_key_check_, false); }

    // The retrace whose picture went out last; -1 before the first.
    int64_t presented_retrace() const { return presented_retrace_; }
    void presented(int64_t retrace) { presented_retrace_ = retrace; }

private:
    // Everything a wait compares with the last wait to know whether the pass
    // between them changed what the user sees.
    struct Visible {
        std::array<uint8_t, kCellBytes> cells{};
        uint8_t page = 0;
        CursorPos cursor;
        uint8_t cursor_start = 0;
        uint8_t cursor_end = 0;
        bool blink = false;
        int pointer_x = 0;
        int pointer_y = 0;
        uint8_t buttons = 0;
        int show_counter = 0;
        bool operator==(const Visible&) const = default;
    };
    struct Pointer {
        int x = 0;
        int y = 0;
        uint8_t buttons = 0;
        bool operator==(const Pointer&) const = default;
    };

    int64_t presented_retrace_ = -1;
    std::optional<Clock::time_point> buttons_last_down_;
    bool paced_since_key_check_ = false;
    std::optional<Visible> at_last_wait_;  // nothing before the first wait
    bool took_input_ = false;              // since the last wait
    bool looked_in_vain_ = false;          // since the last wait
    std::optional<Pointer> last_mouse_read_;
};

struct Machine {
    Video video;
    Keyboard keyboard;
    Mouse mouse;
    Waits waits;  // the BIOS's
    void reset() { *this = Machine(); }
};

}  // namespace platform
