#include "platform/terminal/mouse_feed.h"

namespace platform::term {

void MouseFeed::add(const InputEvent& report, const Mouse& driver, Clock::time_point now) {
    // A move replaces the move before it, keeping the wheel notches it
    // carried; a button change keeps its place, and with it the cell where it
    // happened.
    Queued q{report, now};
    const size_t n = queue_.size();
    const uint8_t before_last = n > 1 ? queue_[n - 2].report.buttons : driver.buttons();
    if (n > 0 && queue_.back().report.buttons == report.buttons && report.buttons == before_last) {
        q.report.wheel += queue_.back().report.wheel;
        queue_.back() = q;
    } else {
        queue_.push_back(q);
    }
    if (queue_.size() > kMaxQueued) queue_.pop_front();
}

void MouseFeed::apply(Mouse& driver, const Layout& layout, Clock::time_point now) {
    while (!queue_.empty()) {
        const Queued& q = queue_.front();
        const bool change = q.report.buttons != driver.buttons();
        if (change && unseen_ && now - unseen_since_ < kUnseenHold) break;
        const DriverPoint p = driver_point(layout, q.report.col, q.report.row);
        driver.set_position(p.x, p.y);
        driver.set_buttons(q.report.buttons);
        driver.turn_wheel(q.report.wheel);
        if (change) {
            unseen_ = true;
            unseen_since_ = q.arrived;
        }
        queue_.pop_front();
    }
}

}  // namespace platform::term
