#include "platform/bios.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <optional>

#include "platform/runtime.h"

namespace platform {

namespace {

int64_t g_last_presented_retrace = -1;

int64_t retrace_index(Clock::time_point t) {
    return t.time_since_epoch() / kRetracePeriod;
}

// A yield wakes a little before the retrace, so that the Wait_Retrace that
// follows it in a polling loop still catches that retrace.
constexpr auto kYieldMargin = std::chrono::microseconds(500);
constexpr auto kHeldButtonYield = std::chrono::microseconds(500);
// The short wait outlasts the release by as long as a count of held passes
// takes to run out, so that such a count ends in the same time either way.
constexpr auto kHeldButtonAfterglow = std::chrono::milliseconds(500);
std::optional<Clock::time_point> g_buttons_last_down;
// Whether the program waited for a retrace or a key since it last looked for
// a key. A loop that paces itself so needs no yield of its own: one wake-up
// a frame instead of two.
bool g_paced_since_key_check = false;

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

void capture(const Machine& m, Visible& v) {
    const uint8_t page = m.video.active_page();
    const uint8_t* cells = m.video.page(page);
    std::copy(cells, cells + kCellBytes, v.cells.begin());
    v.page = page;
    v.cursor = m.video.cursor(page);
    v.cursor_start = m.video.cursor_start();
    v.cursor_end = m.video.cursor_end();
    v.blink = m.video.blink();
    v.pointer_x = m.mouse.x();
    v.pointer_y = m.mouse.y();
    v.buttons = m.mouse.buttons();
    v.show_counter = m.mouse.counter();
}

// What the screen showed at the last wait; nothing before the first one.
std::optional<Visible> g_at_last_wait;
// Whether the program took a key or a mouse change since the last wait.
bool g_took_input = false;
// What the program last read from the mouse driver; a first read is no change.
std::optional<bios::MouseStatus> g_last_mouse_status;

// The host, with the timing started afresh when another one was installed:
// a retrace or a button time of the last host means nothing on this one's clock.
Host& timed_host() {
    static unsigned timed_serial = 0;
    if (timed_serial != host_serial()) {
        bios::reset_timing();
        timed_serial = host_serial();
    }
    return host();
}

bool buttons_busy(Clock::time_point now) {
    if (pc().mouse.buttons() != 0) g_buttons_last_down = now;
    return g_buttons_last_down && now - *g_buttons_last_down < kHeldButtonAfterglow;
}

// Input that reached the PC or the host and that the program has yet to see.
bool input_pending(const Host& h) {
    return pc().keyboard.available() || !pc().keyboard.paste_queue().empty() || termination_requested() ||
           h.holds_input();
}

// Every wait of the program. The picture goes out as the wait begins. A wait
// after a pass that took input ends at once, so that the pass that acts on it
// follows without delay; one after a pass that changed nothing, with nothing
// pending, sleeps until input. Otherwise it lasts until `target` or until
// input arrives, except while a button is held or was just released: loops
// count passes then (the scroll arrows), and the passes keep their pace.
void pause(Clock::time_point target) {
    Host& h = timed_host();
    h.present(pc());
    g_last_presented_retrace = retrace_index(h.now());
    const bool took = g_took_input;
    g_took_input = false;
    Visible now_visible;
    capture(pc(), now_visible);
    const bool changed = !g_at_last_wait || *g_at_last_wait != now_visible;
    if (changed) g_at_last_wait = now_visible;
    if (buttons_busy(h.now())) {
        while (h.now() < target) h.sleep_until(pc(), target);
        return;
    }
    if (took) return;
    if (!changed && !input_pending(h)) {
        h.sleep_until_input(pc());
        return;
    }
    while (h.now() < target) {
        if (h.sleep_until(pc(), target)) return;
    }
}

}  // namespace

namespace bios {

void reset_timing() {
    g_last_presented_retrace = -1;
    g_buttons_last_down.reset();
    g_paced_since_key_check = false;
    g_at_last_wait.reset();
    g_took_input = false;
    g_last_mouse_status.reset();
}

}  // namespace bios

Clock::time_point next_retrace(Clock::time_point t) {
    return Clock::time_point((retrace_index(t) + 1) * kRetracePeriod);
}

void present_if_due() {
    const int64_t index = retrace_index(timed_host().now());
    if (index == g_last_presented_retrace) return;
    g_last_presented_retrace = index;
    host().present(pc());
}

namespace bios {

uint8_t* video_memory() { return pc().video.memory(); }
uint8_t active_page() { return pc().video.active_page(); }

void set_cursor(uint8_t col, uint8_t row) {
    pc().video.set_cursor(pc().video.active_page(), col, row);
}

CursorPos cursor() { return pc().video.cursor(pc().video.active_page()); }

void set_cursor_shape(uint8_t start, uint8_t end) { pc().video.set_cursor_shape(start, end); }

void set_blink(bool on) { pc().video.set_blink(on); }

void teletype(uint8_t code) {
    if (pc().video.teletype(code)) host().beep();
}

void wait_retrace() {
    pause(next_retrace(timed_host().now()));
    g_paced_since_key_check = true;
}

bool key_check() {
    Host& h = timed_host();
    h.pump(pc(), Poll::Key);
    pc().keyboard.feed_from_paste_queue();
    if (pc().keyboard.available()) return true;
    if (g_paced_since_key_check) {
        // The loop waits for the retrace itself (the main screen's does).
        g_paced_since_key_check = false;
        return false;
    }
    // Nothing waits and the loop does not pace itself: give the processor
    // away. A held button keeps the wait short so that loops counting passes
    // (the scroll arrows) keep their pace.
    const Clock::time_point now = h.now();
    Clock::time_point until;
    if (buttons_busy(now)) {
        // On a fixed half-millisecond grid, so that a late wake-up shortens the
        // next wait and the passes keep their average pace.
        until = Clock::time_point((now.time_since_epoch() / kHeldButtonYield + 1) * kHeldButtonYield);
    } else {
        until = next_retrace(now) - kYieldMargin;
        if (until <= now) until = next_retrace(now + kRetracePeriod) - kYieldMargin;
    }
    pause(until);
    return false;
}

KeyStroke key_read() {
    Host& h = timed_host();
    for (;;) {
        if (termination_requested()) return {0x1B, 0x01};
        // A key already waiting is taken without asking the host for more.
        pc().keyboard.feed_from_paste_queue();
        if (!pc().keyboard.available()) {
            h.pump(pc(), Poll::KeyWait);
            pc().keyboard.feed_from_paste_queue();
        }
        if (pc().keyboard.available()) {
            g_took_input = true;
            return pc().keyboard.pop();
        }
        pause(next_retrace(h.now()));
        g_paced_since_key_check = true;
    }
}

void key_flush() { pc().keyboard.flush(); }

void mouse_show() { pc().mouse.show(); }
void mouse_hide() { pc().mouse.hide(); }

MouseStatus mouse_status() {
    timed_host().pump(pc(), Poll::Mouse);
    const MouseStatus status{static_cast<uint16_t>(pc().mouse.x()), static_cast<uint16_t>(pc().mouse.y()),
                             pc().mouse.buttons(), static_cast<int8_t>(pc().mouse.take_wheel())};
    const std::optional<MouseStatus>& last = g_last_mouse_status;
    if (status.wheel != 0 ||
        (last && (status.x != last->x || status.y != last->y || status.buttons != last->buttons))) {
        g_took_input = true;
    }
    g_last_mouse_status = status;
    return status;
}

void mouse_set_position(uint16_t x, uint16_t y) { pc().mouse.set_position(x, y); }

// The BIOS initialise: nInit held low, then high again, with the printer
// selected. The claim is exclusive so that a port in use by another driver
// is left alone at once instead of waiting for it.
void printer_initialise(uint8_t port) {
    if (port > 2) return;
    const std::string device = "/dev/parport" + std::to_string(port);
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::ioctl(fd, PPEXCL) == 0 && ::ioctl(fd, PPCLAIM) == 0) {
        unsigned char control = PARPORT_CONTROL_SELECT;  // nInit low
        ::ioctl(fd, PPWCONTROL, &control);
        const timespec hold{0, 1'000'000};
        ::nanosleep(&hold, nullptr);
        control = PARPORT_CONTROL_SELECT | PARPORT_CONTROL_INIT;
        ::ioctl(fd, PPWCONTROL, &control);
        ::ioctl(fd, PPRELEASE);
    }
    ::close(fd);
}

}  // namespace bios
}  // namespace platform
