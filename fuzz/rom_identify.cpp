// The ROM detector: whatever the bytes and the name, it answers without a
// fault, and its answers hold together: the type belongs to the console it
// names, the image never contradicts its own type except by its size, and
// every contradiction makes a sentence.
//
// Input: one byte choosing the file name, then the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "rom/rom.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

const char* const kNames[] = {"game.bin", "game.a26", "game.a78", "GAME.F8", "x.p2", "x.DPC", "x.2k", "x.E7", ".F8", ""};
const char* const kCodes[] = {"262K", "264K", "26P2", "26F8", "26E0", "26FA", "26F6", "26E7", "26F4", "26F0",
                              "7816", "7832", "7848", "78AB", "78AC", "78S4", "78SG", "78S9", "TEST", "    "};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::span<const uint8_t> image(data + 1, size - 1);
    const rom::Verdict v = rom::identify(name, image);
    if (v.size != image.size()) fail("the size is not the image's");
    if (v.data_size > v.size) fail("more data than bytes");
    if (!v.type.empty() && rom::type_console(v.type) != v.console) fail("a type of the other console");
    if (v.scheme.empty() && !v.type.empty()) fail("a type without a scheme");
    if (v.superchip && v.console != rom::Console::vcs2600) fail("SuperChip RAM off the 2600");
    if (!v.type.empty()) {
        const auto own = rom::contradiction(v, v.type);
        if (own && own->kind != rom::Contradiction::too_big) fail("an image contradicts its own type");
    }
    if (rom::describe(v).empty()) fail("a verdict without words");
    for (const char* code : kCodes) {
        if (const auto c = rom::contradiction(v, code)) {
            if (c->sentence("PITFAL~1.A26").size() > 80) fail("a sentence longer than a row");
        }
    }
    return 0;
}
