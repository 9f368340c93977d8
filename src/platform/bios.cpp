#include "platform/bios.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/fd.h"
#include "platform/runtime.h"

namespace platform {

namespace {

int64_t retrace_index(Clock::time_point t) {
    return t.time_since_epoch() / kRetracePeriod;
}

// A yield wakes a little before the retrace, so that the Wait_Retrace that
// follows it in a polling loop still catches that retrace.
constexpr auto kYieldMargin = std::chrono::microseconds(500);
constexpr auto kHeldButtonYield = std::chrono::microseconds(500);

Waits& waits() { return pc().waits; }

bool buttons_busy(Clock::time_point now) { return waits().buttons_busy(pc().mouse.buttons(), now); }

// Input that reached the PC or the host and that the program has yet to see.
bool input_pending(const Host& h) {
    return pc().keyboard.available() || !pc().keyboard.paste_queue().empty() || termination_requested() ||
           h.holds_input();
}

void present_if_changed(Host& h) {
    h.present(pc());
    waits().presented(retrace_index(h.now()));
}

// Every wait of the program. The picture goes out as the wait begins; the
// machine's record of the waits tells how it goes on (see Waits::begin).
void pause(Clock::time_point target) {
    Host& h = host();
    present_if_changed(h);
    switch (waits().begin(pc().video, pc().mouse, input_pending(h), buttons_busy(h.now()))) {
    case Waits::Course::AtOnce: return;
    case Waits::Course::UntilInput: h.sleep_until_input(pc()); return;
    case Waits::Course::Held:
        while (h.now() < target) h.sleep_until(pc(), target);
        return;
    case Waits::Course::Paced:
        while (h.now() < target) {
            if (h.sleep_until(pc(), target)) return;
        }
        return;
    }
}

}  // namespace

Clock::time_point next_retrace(Clock::time_point t) {
    return Clock::time_point((retrace_index(t) + 1) * kRetracePeriod);
}

void present_if_due() {
    const int64_t index = retrace_index(host().now());
    if (index == waits().presented_retrace()) return;
    waits().presented(index);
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

void teletype_glyph(uint8_t code) { pc().video.teletype_glyph(code); }

void wait_retrace() {
    pause(next_retrace(host().now()));
    waits().paced();
}

bool key_check() {
    Host& h = host();
    h.pump(pc(), Poll::Key);
    pc().keyboard.feed_from_paste_queue();
    if (pc().keyboard.available()) return true;
    waits().looked(false);
    // The loop waits for the retrace itself (the main screen's does).
    if (waits().take_paced()) return false;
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
    // A key the host handed over while the yield slept is the loop's now:
    // told a retrace later, it would wait out the loop's next paced wait,
    // which nothing new wakes.
    pc().keyboard.feed_from_paste_queue();
    return pc().keyboard.available();
}

bool idle_now() {
    Host& h = host();
    present_if_changed(h);
    const Mouse& mouse = pc().mouse;
    const int x = mouse.x();
    const int y = mouse.y();
    const uint8_t buttons = mouse.buttons();
    const int wheel = mouse.wheel();
    h.pump(pc(), Poll::Key);
    pc().keyboard.feed_from_paste_queue();
    return !input_pending(h) && mouse.x() == x && mouse.y() == y && mouse.buttons() == buttons && buttons == 0 &&
           mouse.wheel() == wheel;
}

KeyStroke key_read() {
    Host& h = host();
    for (;;) {
        if (termination_requested()) return {0x1B, 0x01};
        // A key already waiting is taken without asking the host for more.
        pc().keyboard.feed_from_paste_queue();
        if (!pc().keyboard.available()) {
            h.pump(pc(), Poll::KeyWait);
            pc().keyboard.feed_from_paste_queue();
        }
        if (pc().keyboard.available()) {
            waits().looked(true);
            return pc().keyboard.pop();
        }
        waits().looked(false);
        pause(next_retrace(h.now()));
        waits().paced();
    }
}

void key_flush() { pc().keyboard.flush(); }

void mouse_show() { pc().mouse.show(); }
void mouse_hide() { pc().mouse.hide(); }

MouseStatus mouse_status() {
    host().pump(pc(), Poll::Mouse);
    const MouseStatus status{static_cast<uint16_t>(pc().mouse.x()), static_cast<uint16_t>(pc().mouse.y()),
                             pc().mouse.buttons(), static_cast<int8_t>(pc().mouse.take_wheel())};
    waits().mouse_read(status.x, status.y, status.buttons, status.wheel);
    return status;
}

void mouse_set_position(uint16_t x, uint16_t y) { pc().mouse.set_position(x, y); }

// The BIOS initialise: nInit held low, then high again, with the printer
// selected. The claim is exclusive so that a port in use by another driver
// is left alone at once instead of waiting for it.
void printer_initialise(uint8_t port) {
    if (port > 2) return;
    const std::string device = "/dev/parport" + std::to_string(port);
    const Fd port_fd(::open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!port_fd.valid()) return;
    const int fd = port_fd.get();
    if (::ioctl(fd, PPEXCL) == 0 && ::ioctl(fd, PPCLAIM) == 0) {
        unsigned char control = PARPORT_CONTROL_SELECT;  // nInit low
        ::ioctl(fd, PPWCONTROL, &control);
        const timespec hold{0, 1'000'000};
        ::nanosleep(&hold, nullptr);
        control = PARPORT_CONTROL_SELECT | PARPORT_CONTROL_INIT;
        ::ioctl(fd, PPWCONTROL, &control);
        ::ioctl(fd, PPRELEASE);
    }
}

}  // namespace bios
}  // namespace platform
