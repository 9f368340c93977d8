// The bytes a terminal sends for keys, mouse and paste, decoded into what the
// PC would have seen: BIOS (character, scan) pairs of a US keyboard, mouse
// reports in terminal cells, and pasted text as keys. Knows xterm's spellings
// (and those of the Linux console and rxvt), not the terminal in use; the
// backend tells it what Backspace sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace platform::term {

struct InputEvent {
    enum class Kind {
        Key,    // typed: into the type-ahead buffer
        Paste,     // part of a bracketed paste: into the paste queue
        Mouse,     // a pointer report
        PasteCut,  // the paste is longer than is kept: the rest is dropped (one bell)
    };
    Kind kind = Kind::Key;
    KeyStroke key;
    int col = 0;          // Mouse: terminal cell, from 0
    int row = 0;
    uint8_t buttons = 0;  // Mouse: driver bits held after the report (1 left, 2 right, 4 middle)
    int wheel = 0;        // Mouse: wheel notches of the report, positive towards the user
    bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
public:
    // `backspace_sends_del`: the terminal's Backspace sends 7Fh (terminfo kbs=^?),
    // so 08h is Ctrl+Backspace; otherwise the other way round.
    // `escape_delay`: how long a lone Esc waits for the rest of a sequence.
    // A paste is for a path or a name: what goes beyond this many characters
    // is dropped. A paste whose closing sequence does not come within
    // kPasteSilence of its last bytes ends there.
    static constexpr int kPasteKeep = 256;
    static constexpr auto kPasteSilence = std::chrono::seconds(1);
    // The escape delay unless ESCDELAY says otherwise, as curses has it.
    static constexpr auto kDefaultEscapeDelay = std::chrono::milliseconds(100);

    explicit InputDecoder(bool backspace_sends_del = true, Clock::duration escape_delay = kDefaultEscapeDelay);

    // Decodes what it can of the bytes read at `now`; a sequence cut short waits for more.
    void feed(std::string_view bytes, Clock::time_point now);
    // A lone Esc, or a sequence left unfinished, once the escape delay has passed:
    // Esc is delivered and the rest decoded as typed.
    void expire(Clock::time_point now);
    // When expire() has something to do; nullopt when nothing waits.
    std::optional<Clock::time_point> deadline() const;

    // The events decoded so far, oldest first; the decoder forgets them.
    std::vector<InputEvent> take();

private:
    enum class Parse { Done, NeedMore };
    Parse parse_one(bool expired);
    Parse parse_paste();
    // The sequence parsers answer how many pending bytes they took, or
    // kNeedMore when the sequence is cut short and may still be completed.
    static constexpr size_t kNeedMore = std::string::npos;
    size_t parse_escape(bool expired);
    size_t parse_csi(std::string_view s, bool expired);
    size_t parse_x10_mouse(std::string_view s, bool expired);
    size_t parse_linux_function_key(std::string_view s, bool expired);
    size_t parse_ss3(std::string_view s, bool expired);
    size_t parse_alt(uint8_t second);
    size_t cut_short(bool expired);
    size_t overlong(size_t scanned);
    Parse skip_overlong();
    void key(KeyStroke k);
    void typed_byte(uint8_t b);
    void csi(std::string_view params, char final_byte);
    void ss3(char final_byte);
    void mouse_sgr(std::string_view params, bool release);
    void mouse_x10(uint8_t cb, uint8_t cx, uint8_t cy);
    void start_paste();
    void end_paste_by_silence();
    void paste_text(std::string_view bytes);
    void mouse(int col, int row, int wheel = 0);

    bool backspace_sends_del_;
    Clock::duration escape_delay_;
    std::string pending_;
    Clock::time_point pending_since_{};
    bool in_paste_ = false;
    bool skipping_overlong_ = false;  // until the final byte of a sequence too long to keep
    bool paste_after_cr_ = false;
    Clock::time_point paste_heard_{};  // when the last bytes of the paste came
    int paste_kept_ = 0;
    bool paste_cut_ = false;
    uint8_t buttons_ = 0;
    std::vector<InputEvent> events_;
};

}  // namespace platform::term
