// What a launched program prints, turned into what the PC's teletype shows:
// UTF-8 into code page 437, terminal control sequences swallowed. The program
// believes it writes to a plain terminal, so colour and title sequences of
// programs that ignore TERM=dumb must not reach the screen as litter.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::exec_output {

class Filter {
public:
    using Sink = std::function<void(uint8_t code)>;

    // Bytes may arrive cut anywhere: an unfinished sequence or character waits
    // for the next feed.
    void feed(std::string_view bytes, const Sink& sink);
    // The program has ended: what is still unfinished is dropped, except a
    // cut UTF-8 character, which shows its bytes as the PC would.
    void finish(const Sink& sink);

private:
    enum class State {
        Text,
        Escape,        // after ESC
        Intermediate,  // ESC followed by 20h..2Fh, waiting for the final byte
        Csi,           // ESC [ parameters, waiting for 40h..7Eh
        String,        // OSC, DCS, SOS, PM, APC: up to BEL or ESC \ (BEL only ends an OSC)
        StringEscape,  // ESC inside a string
    };

    void text_byte(uint8_t b, const Sink& sink);
    void flush_utf8(const Sink& sink, bool final);

    State state_ = State::Text;
    bool osc_ = false;
    std::string utf8_;  // the start of a character cut between two reads
};

// A program that prints bells by the thousand rings a few times a second,
// not once a byte: a bell within kGap of the last one that rang is silent.
class Bell {
public:
    static constexpr auto kGap = std::chrono::milliseconds(250);
    bool rings(std::chrono::steady_clock::time_point now);

private:
    std::optional<std::chrono::steady_clock::time_point> last_rung_;
};

// The code page 437 code a character shows as; '?' where the code page has none.
uint8_t code_for(char32_t c);

}  // namespace platform::exec_output
