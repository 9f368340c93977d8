/*
 * Plays a prepared list of steps to the emulated PC. The building methods append events, and each
 * pump takes from the front those that suit the kind of poll, moving next_ along. Pictures and
 * sleeps are recorded as the program makes them, and time moves only when it sleeps. Polls that
 * take nothing are counted, so that a program stuck on a step, or past the last one, ends in a
 * ScriptError.
 */
#include "platform/scripted/scripted_host.h"

#include <memory>

#include "platform/keymap.h"
#include "platform/runtime.h"

namespace platform::scripted {

std::string Frame::text(int col, int row, int len) const {
    std::string s;
    // Cells are read in a line, so a length that passes column 79 goes on into the next row.
    for (int i = 0; i < len; ++i) s += static_cast<char>(ch(col + i, row));
    return s;
}

ScriptedHost& ScriptedHost::key(KeyStroke k) {
    Event e(Event::Key);
    e.stroke = k;
    events_.push_back(std::move(e));
    return *this;
}

ScriptedHost& ScriptedHost::type(std::string_view text) {
    for (char c : text) key(keys::for_char(static_cast<uint8_t>(c)));
    return *this;
}

ScriptedHost& ScriptedHost::move(int col, int row) {
    Event e(Event::Move);
    e.col = col;
    e.row = row;
    events_.push_back(std::move(e));
    return *this;
}

ScriptedHost& ScriptedHost::buttons(uint8_t bits) {
    Event e(Event::Buttons);
    e.bits = bits;
    events_.push_back(std::move(e));
    return *this;
}

ScriptedHost& ScriptedHost::wheel(int notches) {
    Event e(Event::Wheel);
    e.count = notches;
    events_.push_back(std::move(e));
    return *this;
}

ScriptedHost& ScriptedHost::idle(int polls) {
    Event e(Event::Idle);
    e.count = polls;
    events_.push_back(std::move(e));
    return *this;
}

ScriptedHost& ScriptedHost::call(std::function<void()> f) {
    Event e(Event::Call);
    e.fn = std::move(f);
    events_.push_back(std::move(e));
    return *this;
}

ScriptedHost& ScriptedHost::paste(std::string_view text) {
    Event e(Event::Paste);
    e.text = std::string(text);
    events_.push_back(std::move(e));
    return *this;
}

std::string ScriptedHost::describe_head() const {
    if (script_done()) return "the script has ended";
    // Indexed by Event::Kind, so the names must stay in the order of that enum.
    static const char* const kNames[] = {"a key", "a pointer move", "a button change", "an idle step",
                                         "a call", "a paste", "a wheel turn"};
    return std::string("the next step is ") + kNames[events_[next_].kind] + " (step " +
           std::to_string(next_ + 1) + " of " + std::to_string(events_.size()) + ")";
}

// Takes steps off the script for one poll. Returns true when something was taken.
bool ScriptedHost::deliver_one(Machine& pc, Poll what) {
    // Remembers a call or mouse step already taken, so that a poll which then stops at an
    // unsuitable step still counts as progress.
    bool took = false;
    while (!script_done()) {
        Event& e = events_[next_];
        switch (e.kind) {
        case Event::Call: {
            // The function is moved out and the step passed before it runs, because it may add
            // steps to this script: events_ could then reallocate and leave e dangling.
            auto fn = std::move(e.fn);
            ++next_;
            fn();
            took = true;
            continue;
        }
        case Event::Idle:
            // idle(3) uses up three polls, and the poll that ends it does not go on to the
            // following step.
            if (--e.count <= 0) ++next_;
            return true;
        case Event::Key:
            if (what == Poll::Mouse) return took;
            // With 15 keys waiting the key is lost with a beep, and the script still moves on.
            if (!pc.keyboard.push(e.stroke)) beep();
            ++next_;
            return true;
        case Event::Paste:
            if (what == Poll::Mouse) return took;
            for (char c : e.text) pc.keyboard.pasted(keys::for_char(static_cast<uint8_t>(c)));
            ++next_;
            return true;
        case Event::Move:
        case Event::Buttons:
        case Event::Wheel:
            if (what == Poll::Key) return took;
            // Cell (10, 5) becomes (80, 40) in the mouse's units; snapshot divides by 8 to get the
            // cell back.
            if (e.kind == Event::Move) pc.mouse.set_position(e.col * 8, e.row * 8);
            else if (e.kind == Event::Buttons) pc.mouse.set_buttons(e.bits);
            else pc.mouse.turn_wheel(e.count);
            ++next_;
            // A blocking key read goes on to the key that follows.
            if (what == Poll::KeyWait) {
                // Mouse steps passed this way overwrite one another: after a click and then a key,
                // a later mouse read finds the button already up.
                took = true;
                continue;
            }
            return true;
        }
    }
    return took;
}

void ScriptedHost::pump(Machine& pc, Poll what) {
    ++polls_;
    if (deliver_one(pc, what)) {
        stuck_ = 0;
        return;
    }
    // Keys still in the buffer or the paste queue can satisfy the read, so the end of the script
    // is no error until both are empty.
    if (what == Poll::KeyWait && !pc.keyboard.available() && pc.keyboard.paste_queue().empty() &&
        script_done()) {
        throw ScriptError("the program waits for a key, but the script has ended");
    }
    if (++stuck_ > kStuckPolls) {
        // Cleared before the throw, so that a caller who catches the error and polls on gets a
        // full count again.
        stuck_ = 0;
        throw ScriptError("the program keeps polling and takes nothing: " + describe_head());
    }
}

Frame ScriptedHost::snapshot(const Machine& pc) const {
    Frame f;
    const uint8_t* page = pc.video.page(pc.video.active_page());
    std::copy(page, page + kCellBytes, f.cells.begin());
    f.cursor = pc.video.cursor(pc.video.active_page());
    f.cursor_visible = pc.video.cursor_visible();
    f.blink = pc.video.blink();
    f.pointer_visible = pc.mouse.visible();
    f.pointer_col = pc.mouse.x() / 8;
    f.pointer_row = pc.mouse.y() / 8;
    return f;
}

void ScriptedHost::present(const Machine& pc) {
    ++presents_;
    Frame f = snapshot(pc);
    // Only the latest frame is compared: pictures A, A, B, A are kept as A, B, A.
    if (!frames_.empty() && frames_.back() == f) return;
    frames_.push_back(std::move(f));
}

bool ScriptedHost::sleep_until(Machine&, Clock::time_point deadline) {
    ++sleeps_;
    // A deadline already past leaves the clock alone, so time never runs backwards here.
    if (deadline > now_) now_ = deadline;
    return false;
}

void ScriptedHost::sleep_until_input(Machine&) {
    ++sleeps_;
    ++input_sleeps_;
    // Idle steps are skipped whole, each adding the polls it has left: idle(5) after two polls
    // adds three frames, about 43 ms. A call step ends the skipping and runs at a later pump.
    while (!script_done() && events_[next_].kind == Event::Idle) {
        now_ += events_[next_].count * kRetracePeriod;
        ++next_;
    }
    // A program that polls on with nothing to take sleeps here again and
    // again; one entry stands for a run of sleeps that wake for the same step
    // over the same picture, so that the log stays small.
    InputSleep sleep{next_, frames_.empty() ? Frame{} : frames_.back()};
    if (input_sleep_log_.empty() || input_sleep_log_.back().wakes_at != sleep.wakes_at ||
        !(input_sleep_log_.back().picture == sleep.picture)) {
        input_sleep_log_.push_back(std::move(sleep));
    }
    // Thrown after the log entry is made, so the sleep that failed can still be found there.
    if (script_done()) throw ScriptError("the program sleeps until input, but the script has ended");
}

ScriptedHost& install_fresh() {
    pc().reset();
    auto h = std::make_unique<ScriptedHost>();
    // Taken before ownership moves to the runtime; it stays valid until another host is installed,
    // which destroys this one.
    ScriptedHost& ref = *h;
    install_host(std::move(h));
    return ref;
}

}  // namespace platform::scripted
