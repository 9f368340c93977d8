// The PC's character set: the glyph of every code, typed characters back to
// their codes, and the UTF-8 the terminal speaks.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

namespace cp437 = platform::cp437;

// The PC's character chart, sixteen codes a row; 00h shows as a blank and FFh
// is the no-break space.
const char32_t* const kChart[16] = {
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼", U" !\"#$%&'()*+,-./", U"0123456789:;<=>?",
    U"@ABCDEFGHIJKLMNO", U"PQRSTUVWXYZ[\\]^_", U"`abcdefghijklmno", U"pqrstuvwxyz{|}~⌂",
    U"ÇüéâäàåçêëèïîìÄÅ", U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", U"áíóúñÑªº¿⌐¬½¼¡«»", U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧", U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", U"αßΓπΣσµτΦΘΩδ∞φε∩", U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

TEST(Cp437, EveryCodeShowsTheGlyphOfThePcChart) {
    for (int row = 0; row < 16; ++row) {
        const std::u32string line = kChart[row];
        ASSERT_EQ(line.size(), 16u) << "chart row " << row;
        for (int i = 0; i < 16; ++i) {
            const int code = row * 16 + i;
            EXPECT_EQ(cp437::to_unicode(static_cast<uint8_t>(code)), line[static_cast<size_t>(i)])
                << std::hex << "code " << code;
            std::string utf8;
            cp437::append_utf8(utf8, line[static_cast<size_t>(i)]);
            EXPECT_EQ(cp437::to_utf8(static_cast<uint8_t>(code)), utf8) << std::hex << "code " << code;
        }
    }
}

TEST(Cp437, EveryGlyphTypedGivesItsCodeBack) {
    // 00h shares the blank with 20h; every other code has a glyph of its own.
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(cp437::from_unicode(cp437::to_unicode(static_cast<uint8_t>(code))), code) << std::hex << code;
    }
    struct Case {
        char32_t typed;
        int code;
    };
    const Case cases[] = {
        {U' ', 0x20}, {U'\r', 0x0D}, {U'é', 0x82}, {U'§', 0x15}, {U'\u03B2', 0xE1}, {U'\u00B5', 0xE6}, {U'\u03BC', 0xE6},
        {U'\u03A9', 0xEA}, {U'\u2126', 0xEA}, {U'€', -1}, {U'ő', -1}, {U'😀', -1},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::from_unicode(c.typed), c.code) << std::hex << int(c.typed);
}

TEST(Cp437, Utf8DecodingTakesWholeCharactersAndRefusesBadOnes) {
    struct Case {
        const char* name;
        std::string bytes;
        int length;  // 0: needs more bytes
        char32_t c;
    };
    const Case cases[] = {
        {"ascii", "a", 1, U'a'},
        {"two bytes", "\xc3\xa9x", 2, U'é'},
        {"three bytes", "\xe2\x95\x90", 3, U'═'},
        {"four bytes", "\xf0\x9f\x98\x80", 4, U'😀'},
        {"cut short", "\xe2\x95", 0, 0},
        {"lone continuation byte", "\x80", 1, U'\uFFFD'},
        {"lead byte then ascii", "\xc3" "a", 1, U'\uFFFD'},
        {"overlong slash", "\xc0\xaf", 1, U'\uFFFD'},
        {"surrogate", "\xed\xa0\x80", 1, U'\uFFFD'},
        {"beyond unicode", "\xf4\x90\x80\x80", 1, U'\uFFFD'},
        {"not a lead byte", "\xff", 1, U'\uFFFD'},
    };
    for (const Case& c : cases) {
        char32_t out = 0;
        EXPECT_EQ(cp437::decode_utf8(c.bytes, out), c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(out, c.c) << c.name;
        }
    }
    char32_t out = 0;
    EXPECT_EQ(cp437::decode_utf8("", out), 0);
}

}  // namespace
