// The terminal input decoder: any bytes, cut into reads anywhere, give the same
// events as the same bytes in one read, as long as the reads come within the
// Esc delay of each other.
//
// Input: one byte of options (bit 0: Backspace sends DEL), one byte of the
// cutting's seed, then the terminal's bytes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/terminal/input_decoder.h"

namespace {

using platform::term::InputDecoder;
using platform::term::InputEvent;

constexpr auto kDelay = InputDecoder::kDefaultEscapeDelay;

// Long after the last byte: every unfinished sequence, and a paste without its
// end, has been given up.
constexpr auto kLongAfter = std::chrono::hours(1);

std::vector<InputEvent> decode(bool backspace_sends_del, const std::string& bytes, const std::vector<size_t>& cuts) {
    InputDecoder decoder(backspace_sends_del, kDelay);
    const platform::Clock::time_point start{};
    std::vector<InputEvent> events;
    size_t from = 0;
    // Each read a microsecond after the one before: all within the delay.
    auto now = start;
    for (size_t cut : cuts) {
        decoder.feed(std::string_view(bytes).substr(from, cut - from), now);
        for (const InputEvent& e : decoder.take()) events.push_back(e);
        from = cut;
        now += std::chrono::microseconds(1);
    }
    decoder.feed(std::string_view(bytes).substr(from), now);
    decoder.expire(now + kLongAfter);
    for (const InputEvent& e : decoder.take()) events.push_back(e);
    return events;
}

std::string describe(const std::vector<InputEvent>& events) {
    std::string out;
    char buf[64];
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Mouse) {
            std::snprintf(buf, sizeof buf, "mouse(%d,%d,%u) ", e.col, e.row, e.buttons);
        } else {
            std::snprintf(buf, sizeof buf, "%s(%02X,%02X) ", e.kind == InputEvent::Kind::Key ? "key" : "paste",
                          e.key.ch, e.key.scan);
        }
        out += buf;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool backspace_sends_del = (input.byte() & 1) != 0;
    const uint8_t seed = input.byte();
    const std::string bytes = input.rest();

    const std::vector<InputEvent> whole = decode(backspace_sends_del, bytes, {});

    // Three cuttings: byte by byte, and two of random pieces.
    std::vector<size_t> every_byte;
    for (size_t i = 1; i < bytes.size(); ++i) every_byte.push_back(i);
    std::vector<std::vector<size_t>> cuttings = {every_byte};
    std::minstd_rand random(seed);
    for (int round = 0; round < 2 && bytes.size() > 1; ++round) {
        std::vector<size_t> cuts;
        for (size_t i = 1; i < bytes.size(); ++i) {
            if (random() % 4 == 0) cuts.push_back(i);
        }
        cuttings.push_back(cuts);
    }
    for (const std::vector<size_t>& cuts : cuttings) {
        const std::vector<InputEvent> cut = decode(backspace_sends_del, bytes, cuts);
        if (cut != whole) {
            std::fprintf(stderr, "events depend on the cutting into reads\n  one read: %s\n  %zu cuts:  %s\n",
                         describe(whole).c_str(), cuts.size(), describe(cut).c_str());
            std::abort();
        }
    }
    return 0;
}
