#include "platform/terminal/input_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/keymap.h"

namespace platform::term {

namespace {

// Longer than any report or key a terminal sends.
constexpr size_t kLongestSequence = 64;

// Modifier bits of xterm's "1;m" parameter, minus one.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// A wheel report's notch: buttons 4 and 5 (codes 64 and 65) turn it away
// from the user and towards; 6 and 7 tilt a wheel sideways, which a PC
// driver does not count.
int wheel_notch(int code) {
    switch (code & 3) {
    case 0: return -1;
    case 1: return 1;
    default: return 0;
    }
}

// The PC driver's button bits for a report's button number: left, middle, right.
constexpr uint8_t kButtonBits[3] = {1, 4, 2};

struct Params {
    int values[4] = {0, 0, 0, 0};
    int count = 0;
    int at(int i, int fallback) const { return i < count && values[i] != 0 ? values[i] : fallback; }
    int modifiers() const { return at(1, 1) - 1; }
};

Params parse_params(std::string_view s) {
    Params p;
    int value = 0;
    bool any = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            if (value < 100000) value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';' || c == ':') {
            if (p.count < 4) p.values[p.count++] = value;
            value = 0;
            any = false;
        }
    }
    if ((any || p.count > 0) && p.count < 4) p.values[p.count++] = value;
    return p;
}

// A cursor-block key with the modifiers held. The standard keyboard service
// knows Ctrl with Left, Right, Home, End, PgUp and PgDn; anything the BIOS
// would only give its extended callers (Alt+arrows, Ctrl+Up) is dropped, and
// Shift changes nothing.
std::optional<KeyStroke> cursor_key(KeyStroke base, int mods) {
    if (mods & kAlt) return std::nullopt;
    if (!(mods & kCtrl)) return base;
    switch (base.scan) {
    case 0x4B: return KeyStroke{0, 0x73};
    case 0x4D: return KeyStroke{0, 0x74};
    case 0x47: return KeyStroke{0, 0x77};
    case 0x4F: return KeyStroke{0, 0x75};
    case 0x49: return KeyStroke{0, 0x84};
    case 0x51: return KeyStroke{0, 0x76};
    case 0x52:
    case 0x53: return base;
    default: return std::nullopt;
    }
}

// F1 to F10, plain or with Shift, Ctrl or Alt as the standard service reports them.
KeyStroke function_key(int n, int mods) {
    uint8_t first = 0x3B;
    if (mods & kAlt) first = 0x68;
    else if (mods & kCtrl) first = 0x5E;
    else if (mods & kShift) first = 0x54;
    return {0, static_cast<uint8_t>(first + n - 1)};
}

}  // namespace

InputDecoder::InputDecoder(bool backspace_sends_del, Clock::duration escape_delay)
    : backspace_sends_del_(backspace_sends_del), escape_delay_(escape_delay) {}

void InputDecoder::feed(std::string_view bytes, Clock::time_point now) {
    if (bytes.empty()) return;
    const size_t before = pending_.size();
    pending_.append(bytes);
    const size_t total = pending_.size();
    while (!pending_.empty()) {
        if (parse_one(false) == Parse::NeedMore) break;
    }
    if (in_paste_) paste_heard_ = now;
    // The delay runs from the arrival of the bytes that are still unfinished;
    // the rest of an over-long sequence is awaited as long from its last bytes.
    if (skipping_overlong_) pending_since_ = now;
    else if (!pending_.empty() && (before == 0 || pending_.size() < total)) pending_since_ = now;
}

void InputDecoder::expire(Clock::time_point now) {
    if (in_paste_) {
        if (now - paste_heard_ < kPasteSilence) return;
        end_paste_by_silence();
    }
    if (now - pending_since_ < escape_delay_) return;
    // An over-long sequence whose end never came is over: what comes next is typed.
    skipping_overlong_ = false;
    while (!pending_.empty()) {
        if (parse_one(true) == Parse::NeedMore) break;
    }
}

std::optional<Clock::time_point> InputDecoder::deadline() const {
    // A paste is not cut short by the escape delay, only by a longer silence.
    if (in_paste_) return paste_heard_ + kPasteSilence;
    if (pending_.empty() && !skipping_overlong_) return std::nullopt;
    return pending_since_ + escape_delay_;
}

std::vector<InputEvent> InputDecoder::take() {
    std::vector<InputEvent> out;
    out.swap(events_);
    return out;
}

void InputDecoder::key(KeyStroke k) { events_.push_back({InputEvent::Kind::Key, k}); }

void InputDecoder::mouse(int col, int row, int wheel) {
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.col = col < 0 ? 0 : col;
    e.row = row < 0 ? 0 : row;
    e.buttons = buttons_;
    e.wheel = wheel;
    events_.push_back(e);
}

InputDecoder::Parse InputDecoder::parse_one(bool expired) {
    if (in_paste_) return parse_paste();
    if (skipping_overlong_) return skip_overlong();
    const uint8_t b = static_cast<uint8_t>(pending_[0]);
    if (b == 0x1B) {
        const size_t used = parse_escape(expired);
        if (used == kNeedMore) return Parse::NeedMore;
        pending_.erase(0, used);
        return Parse::Done;
    }
    if (b >= 0x80) {
        char32_t c = 0;
        const int len = cp437::decode_utf8(pending_, c);
        if (len == 0) {
            if (!expired) return Parse::NeedMore;
            pending_.erase(0, 1);
            return Parse::Done;
        }
        pending_.erase(0, static_cast<size_t>(len));
        const int code = c == U'\uFFFD' ? -1 : cp437::from_unicode(c);
        if (code >= 0) key({static_cast<uint8_t>(code), 0});
        return Parse::Done;
    }
    pending_.erase(0, 1);
    typed_byte(b);
    return Parse::Done;
}

void InputDecoder::typed_byte(uint8_t b) {
    switch (b) {
    case 0x00: key({0, 0x03}); return;  // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x08: key(backspace_sends_del_ ? keys::CtrlBackspace : keys::Backspace); return;
    case 0x7F: key(backspace_sends_del_ ? keys::Backspace : keys::CtrlBackspace); return;
    case 0x09: key(keys::Tab); return;
    case 0x0D: key(keys::Enter); return;
    case 0x1C: key({0x1C, 0x2B}); return;  // Ctrl+Backslash
    case 0x1D: key({0x1D, 0x1B}); return;  // Ctrl+]
    case 0x1E: key({0x1E, 0x07}); return;  // Ctrl+6
    case 0x1F: key({0x1F, 0x0C}); return;  // Ctrl+-
    default: key(keys::for_char(b)); return;
    }
}

// What is left of an unfinished sequence once the delay has passed is an
// Esc followed by ordinary typing.
size_t InputDecoder::cut_short(bool expired) {
    if (!expired) return kNeedMore;
    key(keys::Esc);
    return 1;
}

size_t InputDecoder::parse_escape(bool expired) {
    const std::string_view s = pending_;
    if (s.size() < 2) return cut_short(expired);
    switch (s[1]) {
    case '[': return parse_csi(s, expired);
    case 'O': return parse_ss3(s, expired);
    default: return parse_alt(static_cast<uint8_t>(s[1]));
    }
}

size_t InputDecoder::parse_csi(std::string_view s, bool expired) {
    if (s.size() < 3) return cut_short(expired);
    if (s[2] == 'M') return parse_x10_mouse(s, expired);
    if (s[2] == '[') return parse_linux_function_key(s, expired);
    size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    if (i > kLongestSequence) return overlong(i);
    if (i >= s.size()) return cut_short(expired);
    const char final_byte = s[i];
    if (final_byte < 0x40 || final_byte > 0x7E) return i;  // malformed: drop what came before
    const std::string_view params = s.substr(2, i - 2);
    if (final_byte == '~' && params == "200") {
        start_paste();
    } else if (!params.empty() && params[0] == '<' && (final_byte == 'M' || final_byte == 'm')) {
        mouse_sgr(params.substr(1), final_byte == 'm');
    } else {
        csi(params, final_byte);
    }
    return i + 1;
}

// The legacy mouse report: three raw bytes follow ESC [ M.
size_t InputDecoder::parse_x10_mouse(std::string_view s, bool expired) {
    if (s.size() < 6) return cut_short(expired);
    mouse_x10(static_cast<uint8_t>(s[3]), static_cast<uint8_t>(s[4]), static_cast<uint8_t>(s[5]));
    return 6;
}

// The Linux console's F1 to F5: ESC [ [ A to E.
size_t InputDecoder::parse_linux_function_key(std::string_view s, bool expired) {
    if (s.size() < 4) return cut_short(expired);
    if (s[3] >= 'A' && s[3] <= 'E') key(keys::F(s[3] - 'A' + 1));
    return 4;
}

size_t InputDecoder::parse_ss3(std::string_view s, bool expired) {
    if (s.size() < 3) {
        // Nothing followed in time: Alt+Shift+O, not the start of a key sequence.
        if (!expired) return kNeedMore;
        key(keys::alt('O'));
        return 2;
    }
    size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i > kLongestSequence) return overlong(i);
    if (i >= s.size()) return cut_short(expired);
    ss3(s[i]);
    return i + 1;
}

// No terminal sends a sequence this long: it is dropped rather than typed,
// the `scanned` bytes now and the rest as it comes (skip_overlong), so that
// the same bytes give the same keys however they are cut into reads.
size_t InputDecoder::overlong(size_t scanned) {
    skipping_overlong_ = true;
    return scanned;
}

// The rest of an over-long sequence: parameter and intermediate bytes, then
// its final byte, all dropped. Any other byte ends it and counts as typed.
InputDecoder::Parse InputDecoder::skip_overlong() {
    size_t n = 0;
    while (n < pending_.size() && pending_[n] >= 0x20 && pending_[n] <= 0x3F) ++n;
    if (n < pending_.size()) {
        skipping_overlong_ = false;
        if (pending_[n] >= 0x40 && pending_[n] <= 0x7E) ++n;
    }
    pending_.erase(0, n);
    return Parse::Done;
}

// Esc and one more byte that starts no sequence: mostly a key with Alt held.
size_t InputDecoder::parse_alt(uint8_t c) {
    if (c == 0x1B || c >= 0x80) {
        // Esc, then whatever the second Esc starts, or a character beyond ASCII.
        key(keys::Esc);
        return 1;
    }
    // Alt held: the terminal sends Esc before the key.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        key(keys::alt(static_cast<char>(c)));
    } else if (c >= '1' && c <= '9') {
        key({0, static_cast<uint8_t>(0x78 + (c - '1'))});
    } else if (c == '0') {
        key({0, 0x81});
    } else if (c == '-') {
        key({0, 0x82});
    } else if (c == '=') {
        key({0, 0x83});
    } else {
        typed_byte(c);  // no Alt code on a PC: the key alone
    }
    return 2;
}

void InputDecoder::csi(std::string_view params_text, char final_byte) {
    const Params p = parse_params(params_text);
    const int mods = p.modifiers();
    auto cursor = [&](KeyStroke base) {
        if (auto k = cursor_key(base, mods)) key(*k);
    };
    switch (final_byte) {
    case 'A': cursor(keys::Up); return;
    case 'B': cursor(keys::Down); return;
    case 'C': cursor(keys::Right); return;
    case 'D': cursor(keys::Left); return;
    case 'H': cursor(keys::Home); return;
    case 'F': cursor(keys::End); return;
    case 'Z': key({0, 0x0F}); return;  // Shift+Tab
    case 'P': key(function_key(1, mods)); return;
    case 'Q': key(function_key(2, mods)); return;
    case 'R': key(function_key(3, mods)); return;
    case 'S': key(function_key(4, mods)); return;
    case '~': break;
    default: return;  // focus reports, answers to queries and the like
    }
    const int code = p.at(0, 0);
    switch (code) {
    case 1: case 7: cursor(keys::Home); return;
    case 2: cursor(keys::Ins); return;
    case 3: cursor(keys::Del); return;
    case 4: case 8: cursor(keys::End); return;
    case 5: cursor(keys::PgUp); return;
    case 6: cursor(keys::PgDn); return;
    default: break;
    }
    static const int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int n = 1; n <= 10; ++n) {
        if (code == kFunctionCodes[n - 1]) {
            key(function_key(n, mods));
            return;
        }
    }
    // F11, F12 and beyond exist only for the extended service.
}

void InputDecoder::ss3(char final_byte) {
    switch (final_byte) {
    case 'A': key(keys::Up); return;
    case 'B': key(keys::Down); return;
    case 'C': key(keys::Right); return;
    case 'D': key(keys::Left); return;
    case 'H': key(keys::Home); return;
    case 'F': key(keys::End); return;
    case 'P': key(keys::F(1)); return;
    case 'Q': key(keys::F(2)); return;
    case 'R': key(keys::F(3)); return;
    case 'S': key(keys::F(4)); return;
    default: break;
    }
    // The numeric keypad in application mode, as a PC reports it with Num Lock on.
    static const uint8_t kDigitScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (final_byte >= 'p' && final_byte <= 'y') {
        const int digit = final_byte - 'p';
        key({static_cast<uint8_t>('0' + digit), kDigitScans[digit]});
        return;
    }
    switch (final_byte) {
    case 'M': key(keys::Enter); return;
    case 'j': key({'*', 0x37}); return;
    case 'k': key({'+', 0x4E}); return;
    case 'm': key({'-', 0x4A}); return;
    case 'n': key({'.', 0x53}); return;
    case 'o': key({'/', 0x35}); return;
    case 'l': key(keys::for_char(',')); return;
    case 'X': key(keys::for_char('=')); return;
    default: return;
    }
}

void InputDecoder::mouse_sgr(std::string_view params_text, bool release) {
    const Params p = parse_params(params_text);
    if (p.count < 3) return;
    const int code = p.values[0];
    const int col = p.values[1] - 1;
    const int row = p.values[2] - 1;
    if (code & 64) {
        // The wheel: a position and a notch, no button; a release (which no
        // terminal should send for it) turns nothing.
        mouse(col, row, release ? 0 : wheel_notch(code));
        return;
    }
    if (code & 32) {
        // Motion: in any-motion tracking the report also says whether a button is held,
        // which mends a release that went missing.
        if ((code & 3) == 3) buttons_ = 0;
    } else if ((code & 3) != 3 && !(code & 128)) {
        if (release) buttons_ &= static_cast<uint8_t>(~kButtonBits[code & 3]);
        else buttons_ |= kButtonBits[code & 3];
    }
    mouse(col, row);
}

void InputDecoder::mouse_x10(uint8_t cb, uint8_t cx, uint8_t cy) {
    const int code = cb - 32;
    if (code & 64) {
        mouse(cx - 33, cy - 33, wheel_notch(code));
        return;
    }
    if (code & 32) {
        if ((code & 3) == 3) buttons_ = 0;
    } else if ((code & 3) == 3) {
        buttons_ = 0;  // this encoding does not say which button went up
    } else {
        buttons_ |= kButtonBits[code & 3];
    }
    mouse(cx - 33, cy - 33);
}

}  // namespace platform::term
