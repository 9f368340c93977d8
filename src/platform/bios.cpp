#include "platform/bios.h"

#include <chrono>
#include <csignal>
#include <optional>

#include "platform/host.h"
#include "platform/scripted/scripted_host.h"

namespace platform {

namespace {

Machine g_pc;
std::unique_ptr<Host> g_host;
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

}  // namespace

Machine& pc() { return g_pc; }

Host& host() {
    if (!g_host) g_host = std::make_unique<scripted::ScriptedHost>();
    return *g_host;
}

void install_host(std::unique_ptr<Host> h) {
    g_host = std::move(h);
    g_last_presented_retrace = -1;
    g_buttons_last_down.reset();
    g_paced_since_key_check = false;
}

Clock::time_point next_retrace(Clock::time_point t) {
    return Clock::time_point((retrace_index(t) + 1) * kRetracePeriod);
}

void present_if_due() {
    const int64_t index = retrace_index(host().now());
    if (index == g_last_presented_retrace) return;
    g_last_presented_retrace = index;
    host().present(g_pc);
}

namespace bios {

uint8_t* video_memory() { return g_pc.video.memory(); }
uint8_t active_page() { return g_pc.video.active_page(); }

void set_cursor(uint8_t col, uint8_t row) {
    g_pc.video.set_cursor(g_pc.video.active_page(), col, row);
}

CursorPos cursor() { return g_pc.video.cursor(g_pc.video.active_page()); }

void set_cursor_shape(uint8_t start, uint8_t end) { g_pc.video.set_cursor_shape(start, end); }

void set_blink(bool on) { g_pc.video.set_blink(on); }

void teletype(uint8_t code) {
    if (g_pc.video.teletype(code)) host().beep();
}

void wait_retrace() {
    Host& h = host();
    const Clock::time_point target = next_retrace(h.now());
    while (h.now() < target) h.sleep_until(g_pc, target);
    present_if_due();
    g_paced_since_key_check = true;
}

bool key_check() {
    Host& h = host();
    h.pump(g_pc, Poll::Key);
    g_pc.keyboard.feed_from_paste_queue();
    if (g_pc.keyboard.available()) return true;
    if (g_paced_since_key_check) {
        // The loop waits for the retrace itself (the main screen's does).
        g_paced_since_key_check = false;
        present_if_due();
        return false;
    }
    // Nothing waits and the loop does not pace itself: give the processor
    // away. A held button keeps the wait short so that loops counting passes
    // (the scroll arrows) keep their pace.
    present_if_due();
    const Clock::time_point now = h.now();
    Clock::time_point until;
    if (g_pc.mouse.buttons() != 0) g_buttons_last_down = now;
    if (g_buttons_last_down && now - *g_buttons_last_down < kHeldButtonAfterglow) {
        // On a fixed half-millisecond grid, so that a late wake-up shortens the
        // next wait and the passes keep their average pace.
        until = Clock::time_point((now.time_since_epoch() / kHeldButtonYield + 1) * kHeldButtonYield);
    } else {
        until = next_retrace(now) - kYieldMargin;
        if (until <= now) until = next_retrace(now + kRetracePeriod) - kYieldMargin;
    }
    h.sleep_until(g_pc, until);
    return false;
}

KeyStroke key_read() {
    Host& h = host();
    for (;;) {
        if (termination_requested()) return {0x1B, 0x01};
        // A key already waiting is taken without asking the host for more.
        g_pc.keyboard.feed_from_paste_queue();
        if (g_pc.keyboard.available()) return g_pc.keyboard.pop();
        h.pump(g_pc, Poll::KeyWait);
        g_pc.keyboard.feed_from_paste_queue();
        if (g_pc.keyboard.available()) return g_pc.keyboard.pop();
        present_if_due();
        h.sleep_until(g_pc, next_retrace(h.now()));
        g_paced_since_key_check = true;
    }
}

void key_flush() { g_pc.keyboard.flush(); }

void mouse_show() { g_pc.mouse.show(); }
void mouse_hide() { g_pc.mouse.hide(); }

MouseStatus mouse_status() {
    host().pump(g_pc, Poll::Mouse);
    return {static_cast<uint16_t>(g_pc.mouse.x()), static_cast<uint16_t>(g_pc.mouse.y()),
            g_pc.mouse.buttons()};
}

void mouse_set_position(uint16_t x, uint16_t y) { g_pc.mouse.set_position(x, y); }

}  // namespace bios
}  // namespace platform

namespace platform {

namespace {
volatile sig_atomic_t g_termination = 0;
}

bool termination_requested() { return g_termination != 0; }
void request_termination() { g_termination = 1; }
void clear_termination_request() { g_termination = 0; }

}  // namespace platform
