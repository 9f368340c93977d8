#include "platform/machine.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr KeyStroke kEsc{0x1B, 0x01};
}  // namespace

Video::Video() {
    // A PC boots into cleared pages of light grey on black.
    for (int p = 0; p < kPages; ++p) {
        uint8_t* base = page(p);
        for (int i = 0; i < kCols * kRows; ++i) {
            base[i * 2] = ' ';
            base[i * 2 + 1] = 0x07;
        }
    }
}

void Video::scroll_up(uint8_t p) {
    uint8_t* base = page(p);
    const CursorPos c = cursor_[p];
    // The BIOS fills the new row with the attribute of the cell at the cursor.
    const uint8_t fill = base[(c.row * kCols + c.col) * 2 + 1];
    std::memmove(base, base + kCols * 2, (kRows - 1) * kCols * 2);
    uint8_t* last = base + (kRows - 1) * kCols * 2;
    for (int x = 0; x < kCols; ++x) {
        last[x * 2] = ' ';
        last[x * 2 + 1] = fill;
    }
}

bool Video::teletype(uint8_t code) {
    const uint8_t p = active_page_;
    CursorPos& c = cursor_[p];
    switch (code) {
    case 0x07:
        return true;
    case 0x08:
        if (c.col > 0) --c.col;
        return false;
    case 0x0A:
        if (c.row >= kRows - 1) scroll_up(p);
        else ++c.row;
        return false;
    case 0x0D:
        c.col = 0;
        return false;
    default:
        break;
    }
    teletype_glyph(code);
    return false;
}

void Video::teletype_glyph(uint8_t code) {
    const uint8_t p = active_page_;
    CursorPos& c = cursor_[p];
    page(p)[(c.row * kCols + c.col) * 2] = code;
    if (++c.col >= kCols) {
        c.col = 0;
        if (c.row >= kRows - 1) scroll_up(p);
        else ++c.row;
    }
}

bool Keyboard::push(KeyStroke k) {
    const int next = (tail_ + 1) % kSlots;
    if (next == head_) return false;
    slots_[tail_] = k;
    tail_ = next;
    return true;
}

bool Keyboard::typed(KeyStroke k, bool follows_in_burst) {
    if (k == kEsc) std::erase_if(paste_, [](const Waiting& w) { return w.pasted; });
    if (follows_in_burst || !paste_.empty()) {
        const auto typed_waiting = std::count_if(paste_.begin(), paste_.end(), [](const Waiting& w) { return !w.pasted; });
        if (typed_waiting >= kTypedWaiting) return false;
        paste_.push_back({k, false});
        return true;
    }
    return push(k);
}

void Keyboard::pasted(KeyStroke k) { paste_.push_back({k, true}); }

void Keyboard::feed_from_paste_queue() {
    if (available() || paste_.empty()) return;
    push(paste_.front().key);
    paste_.pop_front();
}

KeyStroke Keyboard::pop() {
    KeyStroke k = slots_[head_];
    head_ = (head_ + 1) % kSlots;
    return k;
}

void Mouse::set_position(int x, int y) {
    x_ = std::clamp(x, 0, kMaxX);
    y_ = std::clamp(y, 0, kMaxY);
}

Waits::Course Waits::begin(const Video& video, const Mouse& mouse, bool input_pending, bool buttons_busy) {
    const bool took = std::exchange(took_input_, false);
    const bool in_vain = std::exchange(looked_in_vain_, false);
    Visible now;
    const uint8_t page = video.active_page();
    const uint8_t* cells = video.page(page);
    std::copy(cells, cells + kCellBytes, now.cells.begin());
    now.page = page;
    now.cursor = video.cursor(page);
    now.cursor_start = video.cursor_start();
    now.cursor_end = video.cursor_end();
    now.blink = video.blink();
    now.pointer_x = mouse.x();
    now.pointer_y = mouse.y();
    now.buttons = mouse.buttons();
    now.show_counter = mouse.counter();
    const bool changed = !at_last_wait_ || *at_last_wait_ != now;
    if (changed) at_last_wait_ = now;
    if (buttons_busy) return Course::Held;
    if (took) return Course::AtOnce;
    if (in_vain && !changed && !input_pending) return Course::UntilInput;
    return Course::Paced;
}

bool Waits::buttons_busy(uint8_t buttons, Clock::time_point now) {
    constexpr auto kAfterglow = std::chrono::milliseconds(500);
    if (buttons != 0) buttons_last_down_ = now;
    return buttons_last_down_ && now - *buttons_last_down_ < kAfterglow;
}

bool Waits::mouse_read(int x, int y, uint8_t buttons, int wheel) {
    const Pointer now{x, y, buttons};
    const bool changed = wheel != 0 || (last_mouse_read_ && *last_mouse_read_ != now);
    last_mouse_read_ = now;
    looked(changed);
    return changed;
}

}  // namespace platform
