// The filter over a launched program's output: no Esc byte ever reaches the
// teletype (so no sequence shows as litter or acts on the picture), and how the
// output is cut into reads changes nothing of what is shown.
//
// Input: one byte of the cutting's seed, then the program's output.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/dos/exec_output.h"

namespace {

using platform::exec_output::Filter;

std::string shown(const std::string& output, const std::vector<size_t>& cuts) {
    Filter filter;
    std::string codes;
    const Filter::Sink sink = [&codes](uint8_t code) {
        if (code == 0x1B) {
            std::fprintf(stderr, "an Esc byte reached the teletype\n");
            std::abort();
        }
        codes.push_back(static_cast<char>(code));
    };
    size_t from = 0;
    for (size_t cut : cuts) {
        filter.feed(std::string_view(output).substr(from, cut - from), sink);
        from = cut;
    }
    filter.feed(std::string_view(output).substr(from), sink);
    filter.finish(sink);
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t seed = input.byte();
    const std::string output = input.rest();

    const std::string whole = shown(output, {});
    std::vector<size_t> every_byte;
    for (size_t i = 1; i < output.size(); ++i) every_byte.push_back(i);
    std::minstd_rand random(seed);
    std::vector<size_t> pieces;
    for (size_t i = 1; i < output.size(); ++i) {
        if (random() % 5 == 0) pieces.push_back(i);
    }
    for (const std::vector<size_t>* cuts : {&every_byte, &pieces}) {
        if (shown(output, *cuts) != whole) {
            std::fprintf(stderr, "what is shown depends on the cutting into %zu reads\n", cuts->size() + 1);
            std::abort();
        }
    }
    return 0;
}
