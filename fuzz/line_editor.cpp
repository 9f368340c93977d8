// The line editor in each shape its callers give it: Bank (2 characters in a
// field of 3), Address (4 in 5) and the file selector's path (80 in 31). Any
// keys (or the session's termination), then Enter: the editor draws only inside its field, keeps its cursor
// there, takes at most its limit of typed characters, and a cancel leaves the
// text as it was.
//
// Input: the shape (one byte), the starting text, then the keys.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/input.h"
#include "dialogs/editor.h"
#include "fuzz_input.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "support/fresh.h"
#include "system/files.h"

namespace keys = platform::keys;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Shape {
    BYTE col, row, limit, width;
};
// Where the main screen edits Bank and Address, and the selector's path field
// under a selector opened at column 16, row 3.
constexpr Shape kShapes[] = {{35, 19, 2, 3}, {34, 21, 4, 5}, {30, 16, 80, 31}};

using Page = std::array<uint8_t, platform::kCellBytes>;

Page page0() {
    Page p;
    std::memcpy(p.data(), platform::pc().video.page(0), p.size());
    return p;
}

platform::KeyStroke editing_key(FuzzInput& input) {
    static const platform::KeyStroke kKeys[] = {keys::Left, keys::Right, keys::Home, keys::End, keys::Del,
                                                keys::Backspace, keys::CtrlBackspace, keys::F(1), keys::Ins,
                                                keys::Up, keys::Tab, {0xE0, 0x4B}, {0xE0, 0x53}};
    switch (input.integer_in(0, 2)) {
    case 0: return kKeys[input.integer_in<size_t>(0, std::size(kKeys) - 1)];
    case 1: return keys::for_char(input.byte());
    default: {
        const uint8_t ch = input.byte();
        return {ch, input.byte()};
    }
    }
}

bool typeable(uint8_t ch) { return (ch >= 0x20 && ch <= 0x9F) || ch == 0x15; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const Shape shape = kShapes[input.integer_in<size_t>(0, std::size(kShapes) - 1)];
    platform::scripted::ScriptedHost& host = Fresh_Program();

    // The starting text: the main screen always starts empty, the selector with the path.
    STRING text = "";
    if (shape.limit == 80) {
        // What a path can hold: the settings file's text fields drop control bytes but 02h and 15h.
        std::string start;
        for (const char c : input.text(80)) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte >= 0x1C || byte == 0x02 || byte == 0x15) start += c;
        }
        std::strncpy(text, start.c_str(), 80);
    }
    const std::string before = text;

    // Cells all around the field that the editor must leave alone.
    uint8_t* cells = platform::pc().video.page(0);
    for (int i = 0; i < platform::kCellBytes; ++i) cells[i] = static_cast<uint8_t>(i * 7 + 3);
    const Page around = page0();

    auto check_cursor = [shape] {
        const platform::CursorPos c = platform::pc().video.cursor(0);
        if (c.row != shape.row || c.col < shape.col || c.col >= shape.col + shape.width) {
            fail("the cursor left the field");
        }
    };
    while (input.remaining() > 0) {
        if (input.integer_in(0, 63) == 0) {
            host.call([] { platform::request_termination(); });
            break;
        }
        host.key(editing_key(input));
        host.call(check_cursor);
    }
    host.key(keys::Enter);

    DOS_Edit(text, shape.col, shape.row, shape.limit, shape.width);

    const Page after = page0();
    for (int i = 0; i < platform::kCellBytes; ++i) {
        const int col = (i / 2) % platform::kCols;
        const int row = (i / 2) / platform::kCols;
        const bool in_field = row == shape.row && col >= shape.col && col < shape.col + shape.width;
        if (!in_field && after[i] != around[i]) {
            std::fprintf(stderr, "column %d, row %d: %02X, was %02X\n", col, row, after[i], around[i]);
            fail("the editor drew outside its field");
        }
    }
    const size_t length = std::strlen(text);
    if (Error == 2) {
        if (text != before) fail("a cancel changed the text");
    } else {
        if (Error != 0) fail("the edit ended with an error other than 0 or 2");
        if (length > std::max<size_t>(shape.limit, before.size())) fail("more characters than the limit");
        if (length > before.size()) {
            for (size_t i = 0; i < length; ++i) {
                if (!typeable(static_cast<uint8_t>(text[i])) && before.find(text[i]) == std::string::npos) {
                    fail("a character that cannot be typed was taken");
                }
            }
        }
    }
    return 0;
}
