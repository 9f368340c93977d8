// The virtual cartridge's tail reader: whatever the arguments, it reads a
// tail or names a fault; a tail it read, printed in the form Tolvane composes
// and read again, gives the same tail, and printing that again the same text.
//
// Input: the arguments, NUL between them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tail.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    cart::Tail tail;
    cart::TailError error;
    if (!cart::parse_tail(cart::split_tail(arguments), tail, error)) {
        if (error.reason.empty()) fail("a fault without a reason", error.piece);
        return 0;
    }
    const std::string printed = cart::format_tail(tail);
    cart::Tail again;
    if (!cart::parse_tail(cart::split_tail({printed}), again, error)) fail("the printed tail is refused", printed);
    if (!(again == tail)) fail("the printed tail reads as another", printed);
    if (cart::format_tail(again) != printed) fail("the tail prints two ways", printed);
    return 0;
}
