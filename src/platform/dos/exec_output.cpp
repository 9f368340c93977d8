#include "platform/dos/exec_output.h"

#include "platform/cp437.h"

namespace platform::exec_output {

uint8_t code_for(char32_t c) {
    const int code = cp437::from_unicode(c);
    return code < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(code);
}

void Filter::flush_utf8(const Sink& sink, bool final) {
    while (!utf8_.empty()) {
        char32_t c = 0;
        const int len = cp437::decode_utf8(utf8_, c);
        if (len == 0) {
            if (!final) return;
            // A character cut short by the end of the output: its bytes as they are.
            for (char b : utf8_) sink(static_cast<uint8_t>(b));
            utf8_.clear();
            return;
        }
        if (len == 1 && c == U'\uFFFD') {
            // Not UTF-8: a program that writes the PC's own codes shows them.
            sink(static_cast<uint8_t>(utf8_[0]));
        } else if (c < 0x80) {
            sink(static_cast<uint8_t>(c));
        } else {
            sink(code_for(c));
        }
        utf8_.erase(0, static_cast<size_t>(len));
    }
}

void Filter::text_byte(uint8_t b, const Sink& sink) {
    if (b == 0x1B) {
        flush_utf8(sink, true);
        state_ = State::Escape;
        return;
    }
    if (b < 0x80 && utf8_.empty()) {
        sink(b);
        return;
    }
    utf8_.push_back(static_cast<char>(b));
    flush_utf8(sink, false);
}

void Filter::feed(std::string_view bytes, const Sink& sink) {
    for (char raw : bytes) {
        const auto b = static_cast<uint8_t>(raw);
        switch (state_) {
        case State::Text:
            text_byte(b, sink);
            break;
        case State::Escape:
            if (b == '[') {
                state_ = State::Csi;
            } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
                osc_ = b == ']';
                state_ = State::String;
            } else if (b >= 0x20 && b <= 0x2F) {
                state_ = State::Intermediate;
            } else if (b == 0x1B) {
                // ESC ESC: the first one is dropped, the second starts anew.
            } else if (b < 0x20) {
                // A control code inside a sequence acts as it would outside it.
                sink(b);
            } else {
                state_ = State::Text;  // ESC 7, ESC c, ESC =, ...
            }
            break;
        case State::Intermediate:
            if (b >= 0x30 && b <= 0x7E) state_ = State::Text;
            else if (b == 0x1B) state_ = State::Escape;
            else if (b < 0x20) sink(b);
            break;
        case State::Csi:
            if (b >= 0x40 && b <= 0x7E) state_ = State::Text;
            else if (b == 0x1B) state_ = State::Escape;
            else if (b < 0x20) sink(b);
            break;
        case State::String:
            if (b == 0x1B) state_ = State::StringEscape;
            else if (b == 0x07 && osc_) state_ = State::Text;
            break;
        case State::StringEscape:
            state_ = b == '\\' ? State::Text : (b == 0x1B ? State::StringEscape : State::String);
            break;
        }
    }
}

void Filter::finish(const Sink& sink) {
    flush_utf8(sink, true);
    state_ = State::Text;
}

bool Bell::rings(std::chrono::steady_clock::time_point now) {
    if (last_rung_ && now - *last_rung_ < kGap) return false;
    last_rung_ = now;
    return true;
}

}  // namespace platform::exec_output
