// The detector against images built from its rules: every 2600 size class
// and signature, the file name's say, headerless 7800 images and A78 headers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rom/rom.h"
#include "support/rom_images.h"

namespace {

using namespace rom_images;
using rom::Console;
using rom::Source;

struct Case {
    const char* what;
    std::function<Image()> image;
    const char* file_name;
    Console console;
    const char* scheme;
    const char* type;
    bool superchip;
    Source source;
};

Image Sized(std::size_t size) { return Filler(size); }
Image With(std::size_t size, std::initializer_list<std::uint8_t> sig, std::size_t at = 3000) {
    Image image = Filler(size);
    return Plant(image, at, sig);
}
Image Twice(std::size_t size, std::initializer_list<std::uint8_t> sig, std::initializer_list<std::uint8_t> also = {}) {
    Image image = Filler(size);
    Plant(image, 1000, sig);
    Plant(image, 5000, sig);
    if (also.size()) Plant(image, 7000, also);
    return image;
}
Image SuperChip(std::size_t size) {
    Image image = Filler(size);
    return WithSuperChip(image);
}
Image EqualHalves(std::size_t size) {
    Image image = Filler(size);
    return WithEqualHalves(image);
}

void Expect(const Case& c) {
    SCOPED_TRACE(c.what);
    Image image = c.image();
    rom::Verdict v = rom::identify(c.file_name, image);
    EXPECT_EQ(v.console, c.console);
    EXPECT_EQ(v.scheme, c.scheme);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.superchip, c.superchip);
    EXPECT_EQ(v.source, c.source);
    EXPECT_EQ(v.size, image.size());
    // A scheme the grid cannot send is always said.
    if (*c.scheme && !*c.type) {
        EXPECT_FALSE(v.warnings.empty());
    }
}

const auto C2600 = Console::vcs2600;
const auto CONTENT = Source::content;
const auto SIZE = Source::size;

TEST(Identify2600, BySizeAndSignatures) {
    const Case cases[] = {
        {"1 byte", [] { return Sized(1); }, "a.bin", C2600, "2K", "262K", false, SIZE},
        {"2K", [] { return Sized(2 * K); }, "a.bin", C2600, "2K", "262K", false, SIZE},
        {"2,049 bytes fit 4K", [] { return Sized(2049); }, "a.bin", C2600, "4K", "264K", false, SIZE},
        {"4,095 bytes", [] { return Sized(4095); }, "a.bin", C2600, "4K", "264K", false, SIZE},
        {"4K of equal halves", [] { return EqualHalves(4 * K); }, "a.bin", C2600, "2K", "262K", false, SIZE},
        {"4K", [] { return Sized(4 * K); }, "a.bin", C2600, "4K", "264K", false, SIZE},
        {"8K", [] { return Sized(8 * K); }, "a.bin", C2600, "F8", "26F8", false, SIZE},
        {"8K SuperChip", [] { return SuperChip(8 * K); }, "a.bin", C2600, "F8SC", "26F8", true, CONTENT},
        {"8K of equal halves", [] { return EqualHalves(8 * K); }, "a.bin", C2600, "4K", "264K", false, CONTENT},
        {"8K SuperChip before E0",
         [] {
             Image i = With(8 * K, {0x8D, 0xE0, 0x1F});
             return WithSuperChip(i);
         },
         "a.bin", C2600, "F8SC", "26F8", true, CONTENT},
        {"8K E0 before E7",
         [] {
             Image i = With(8 * K, {0xAD, 0xE4, 0xFF});
             return Plant(i, 6000, {0xAD, 0xF3, 0xBF});
         },
         "a.bin", C2600, "E0", "26E0", false, CONTENT},
        {"8K 85 3F twice", [] { return Twice(8 * K, {0x85, 0x3F}); }, "a.bin", C2600, "3F", "", false, CONTENT},
        // A search resumes a byte past a match, so runs back to back count once.
        {"8K 85 3F back to back", [] { return With(8 * K, {0x85, 0x3F, 0x85, 0x3F}); }, "a.bin", C2600, "F8", "26F8",
         false, SIZE},
        {"8K 85 3F once", [] { return With(8 * K, {0x85, 0x3F}); }, "a.bin", C2600, "F8", "26F8", false, SIZE},
        {"8K 85 3E with 85 3F twice", [] { return Twice(8 * K, {0x85, 0x3F}, {0x85, 0x3E}); }, "a.bin", C2600, "3E", "",
         false, CONTENT},
        {"8K 85 3E with 85 3F once",
         [] {
             Image i = With(8 * K, {0x85, 0x3F});
             return Plant(i, 6000, {0x85, 0x3E});
         },
         "a.bin", C2600, "F8", "26F8", false, SIZE},
        {"8K 3F before E7",
         [] {
             Image i = Twice(8 * K, {0x85, 0x3F});
             return Plant(i, 7000, {0xAD, 0xE5, 0xFF});
         },
         "a.bin", C2600, "3F", "", false, CONTENT},
        {"8K with a 16K-only E7 run", [] { return With(8 * K, {0xAD, 0xE2, 0xFF}); }, "a.bin", C2600, "F8", "26F8",
         false, SIZE},
        {"10,239 bytes", [] { return Sized(10239); }, "a.bin", C2600, "4K", "264K", false, SIZE},
        {"10,240 bytes", [] { return Sized(10240); }, "a.bin", C2600, "DPC", "26P2", false, SIZE},
        {"10,495 bytes", [] { return Sized(10495); }, "a.bin", C2600, "DPC", "26P2", false, SIZE},
        {"10,496 bytes", [] { return Sized(10496); }, "a.bin", C2600, "DPC", "26P2", false, SIZE},
        {"10,497 bytes", [] { return Sized(10497); }, "a.bin", C2600, "4K", "264K", false, SIZE},
        {"12K", [] { return Sized(12 * K); }, "a.bin", C2600, "FA", "26FA", false, SIZE},
        {"12K with E7", [] { return With(12 * K, {0x8D, 0xE7, 0x1F}); }, "a.bin", C2600, "E7", "26E7", false, CONTENT},
        {"16K", [] { return Sized(16 * K); }, "a.bin", C2600, "F6", "26F6", false, SIZE},
        {"16K SuperChip", [] { return SuperChip(16 * K); }, "a.bin", C2600, "F6SC", "26F6", true, CONTENT},
        {"16K SuperChip before E7",
         [] {
             Image i = With(16 * K, {0xAD, 0xE5, 0xFF});
             return WithSuperChip(i);
         },
         "a.bin", C2600, "F6SC", "26F6", true, CONTENT},
        {"16K with an 8K-only E7 run", [] { return With(16 * K, {0xAD, 0xE4, 0xFF}); }, "a.bin", C2600, "F6", "26F6",
         false, SIZE},
        {"16K with 85 3F twice", [] { return Twice(16 * K, {0x85, 0x3F}); }, "a.bin", C2600, "F6", "26F6", false,
         SIZE},
        {"32K", [] { return Sized(32 * K); }, "a.bin", C2600, "F4", "26F4", false, SIZE},
        {"32K SuperChip", [] { return SuperChip(32 * K); }, "a.bin", C2600, "F4SC", "26F4", true, CONTENT},
        {"32K 85 3F twice", [] { return Twice(32 * K, {0x85, 0x3F}); }, "a.bin", C2600, "3F", "", false, CONTENT},
        {"32K 85 3E with 85 3F twice", [] { return Twice(32 * K, {0x85, 0x3F}, {0x85, 0x3E}); }, "a.bin", C2600, "3E",
         "", false, CONTENT},
        {"64K", [] { return Sized(64 * K); }, "a.bin", C2600, "F0", "26F0", false, SIZE},
        {"64K SuperChip stays F0", [] { return SuperChip(64 * K); }, "a.bin", C2600, "F0", "26F0", false, SIZE},
        {"64K 85 3F twice", [] { return Twice(64 * K, {0x85, 0x3F}); }, "a.bin", C2600, "3F", "", false, CONTENT},
        {"64K 85 3E with 85 3F twice", [] { return Twice(64 * K, {0x85, 0x3F}, {0x85, 0x3E}); }, "a.bin", C2600, "3E",
         "", false, CONTENT},
        {"64K AD E0 FF", [] { return With(64 * K, {0xAD, 0xE0, 0xFF}); }, "a.bin", C2600, "EF", "", false, CONTENT},
        {"64K 0C E0 1F", [] { return With(64 * K, {0x0C, 0xE0, 0x1F}); }, "a.bin", C2600, "EF", "", false, CONTENT},
        {"64K EF SuperChip",
         [] {
             Image i = With(64 * K, {0x0C, 0xE0, 0xFF});
             return WithSuperChip(i);
         },
         "a.bin", C2600, "EFSC", "", true, CONTENT},
        {"64K 3F before EF",
         [] {
             Image i = Twice(64 * K, {0x85, 0x3F});
             return Plant(i, 9000, {0xAD, 0xE0, 0xFF});
         },
         "a.bin", C2600, "3F", "", false, CONTENT},
        {"16K with an EF run stays F6", [] { return With(16 * K, {0xAD, 0xE0, 0xFF}); }, "a.bin", C2600, "F6", "26F6",
         false, SIZE},
        {"6K of Supercharger RAM", [] { return Sized(6 * K); }, "a.bin", C2600, "AR", "", false, SIZE},
        {"three Supercharger loads", [] { return Sized(3 * 8448); }, "a.bin", C2600, "AR", "", false, SIZE},
        {"5,000 bytes", [] { return Sized(5000); }, "a.bin", C2600, "4K", "264K", false, SIZE},
        {"empty", [] { return Image(); }, "a.bin", Console::unknown, "", "", false, CONTENT},
    };
    for (const Case& c : cases) Expect(c);
}

// Every run of each list, alone in filler, in each size it speaks for.
TEST(Identify2600, EverySignatureOfItsList) {
    struct List {
        std::size_t size;
        const char* scheme;
        std::vector<std::vector<std::uint8_t>> runs;
    };
    const List lists[] = {
        {8 * K, "E0", {{0x8D, 0xE0, 0x1F}, {0x8D, 0xE0, 0x5F}, {0x8D, 0xE9, 0xFF}, {0x0C, 0xE0, 0x1F},
                       {0xAD, 0xE0, 0x1F}, {0xAD, 0xE9, 0xFF}, {0xAD, 0xED, 0xFF}, {0xAD, 0xF3, 0xBF}}},
        {8 * K, "E7", {{0xAD, 0xE4, 0xFF}, {0xAD, 0xE5, 0xFF}, {0xAD, 0xE6, 0xFF}}},
        {12 * K, "E7", {{0xAD, 0xE2, 0xFF}, {0xAD, 0xE5, 0xFF}, {0xAD, 0xE5, 0x1F}, {0xAD, 0xE7, 0x1F},
                        {0x0C, 0xE7, 0x1F}, {0x8D, 0xE7, 0xFF}, {0x8D, 0xE7, 0x1F}}},
        {16 * K, "E7", {{0xAD, 0xE2, 0xFF}, {0xAD, 0xE5, 0xFF}, {0xAD, 0xE5, 0x1F}, {0xAD, 0xE7, 0x1F},
                        {0x0C, 0xE7, 0x1F}, {0x8D, 0xE7, 0xFF}, {0x8D, 0xE7, 0x1F}}},
    };
    for (const List& list : lists) {
        for (const auto& run : list.runs) {
            // The very last place is never searched, the one before it is.
            for (std::size_t at : {std::size_t{0}, list.size / 2 - 1, list.size - run.size() - 1}) {
                Image image = Filler(list.size);
                std::copy(run.begin(), run.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
                rom::Verdict v = rom::identify("game.bin", image);
                EXPECT_EQ(v.scheme, list.scheme) << list.size << " bytes, run at " << at << " starting "
                                                 << int(run[0]) << " " << int(run[1]) << " " << int(run[2]);
            }
        }
    }
}

TEST(Identify2600, TheFileNameDecides) {
    const auto NAME = Source::file_name;
    // Each image's bytes say otherwise: an E0 run in 8K, a DPC size, 4K.
    auto e0 = [] { return With(8 * K, {0x8D, 0xE0, 0x1F}); };
    const Case cases[] = {
        {".F8 over an E0 run", e0, "game.F8", C2600, "F8", "26F8", false, NAME},
        {"lower case", e0, "game.f8", C2600, "F8", "26F8", false, NAME},
        {".E7", e0, "GAME.E7", C2600, "E7", "26E7", false, NAME},
        {".P2", [] { return Sized(10495); }, "pitfall2.p2", C2600, "DPC", "26P2", false, NAME},
        {".DPC", [] { return Sized(8 * K); }, "pitfall2.Dpc", C2600, "DPC", "26P2", false, NAME},
        {".2K over 4K", [] { return Sized(4 * K); }, "x.2k", C2600, "2K", "262K", false, NAME},
        {".4K", [] { return Sized(4 * K); }, "x.4K", C2600, "4K", "264K", false, NAME},
        {".FA", [] { return Sized(12 * K); }, "x.fa", C2600, "FA", "26FA", false, NAME},
        {".F6", [] { return Sized(16 * K); }, "x.F6", C2600, "F6", "26F6", false, NAME},
        {".F4", [] { return Sized(32 * K); }, "x.F4", C2600, "F4", "26F4", false, NAME},
        {".F0", [] { return Sized(64 * K); }, "x.F0", C2600, "F0", "26F0", false, NAME},
        {"a folder's extension is not the file's", e0, "roms.F8/game.bin", C2600, "E0", "26E0", false, CONTENT},
        {"a DOS path", e0, "C:\\ROMS.F8\\GAME.BIN", C2600, "E0", "26E0", false, CONTENT},
        {"a name that is all extension", e0, ".F8", C2600, "E0", "26E0", false, CONTENT},
        {"another extension", e0, "game.a26", C2600, "E0", "26E0", false, CONTENT},
    };
    for (const Case& c : cases) Expect(c);
}

TEST(Identify2600, ANameThatDisagreesWithTheSizeIsWarnedOf) {
    struct Row {
        const char* name;
        std::size_t size;
        bool warned;
    };
    const Row rows[] = {
        {"x.F8", 8 * K, false}, {"x.F8", 4 * K, true},   {"x.2K", 2 * K, false}, {"x.2K", 1000, false},
        {"x.2K", 4 * K, true},  {"x.P2", 10240, false},  {"x.P2", 8 * K, true},  {"x.F0", 32 * K, true},
        {"x.E7", 8 * K, false}, {"x.E7", 12 * K, false}, {"x.E7", 4 * K, true},
    };
    for (const Row& r : rows) {
        Image image = Filler(r.size);
        EXPECT_EQ(!rom::identify(r.name, image).warnings.empty(), r.warned) << r.name << " " << r.size;
    }
}

TEST(Identify7800, HeaderlessBySignatureAndSize) {
    const auto C7800 = Console::atari7800;
    auto signed_image = [](std::size_t size) {
        return [size] {
            Image i = Filler(size);
            return Signed7800(i);
        };
    };
    const Case cases[] = {
        {"16K", signed_image(16 * K), "a.bin", C7800, "linear", "7816", false, CONTENT},
        {"32K", signed_image(32 * K), "a.bin", C7800, "linear", "7832", false, CONTENT},
        {"48K", signed_image(48 * K), "a.bin", C7800, "linear", "7848", false, CONTENT},
        {"64K", signed_image(64 * K), "a.bin", C7800, "supergame", "78S4", false, CONTENT},
        {"128K", signed_image(128 * K), "game.a78", C7800, "supergame", "78SG", false, CONTENT},
        {"144K", signed_image(144 * K), "a.bin", C7800, "supergame", "78S9", false, CONTENT},
        {"80K", signed_image(80 * K), "a.bin", C7800, "supergame", "", false, CONTENT},
        // Past the largest 2600 scheme a SuperGame image still goes to 1024K.
        {"768K", signed_image(768 * K), "a.bin", C7800, "supergame", "", false, CONTENT},
        {"1024K", signed_image(1024 * K), "a.bin", C7800, "supergame", "", false, CONTENT},
        {"768K named .a26 is more than a 2600 scheme takes", signed_image(768 * K), "a.a26", Console::unknown, "", "",
         false, CONTENT},
        {"768K unsigned is more than a 2600 scheme takes", [] { return Sized(768 * K); }, "a.bin", Console::unknown, "",
         "", false, CONTENT},
        {"16K named .a26 stays a 2600 image", signed_image(16 * K), "a.A26", C2600, "F6", "26F6", false, SIZE},
        {"8K is no 7800 size", signed_image(8 * K), "a.bin", C2600, "F8", "26F8", false, SIZE},
        {"16K unsigned", [] { return Sized(16 * K); }, "a.bin", C2600, "F6", "26F6", false, SIZE},
        {"48K unsigned", [] { return Sized(48 * K); }, "a.bin", C2600, "4K", "264K", false, SIZE},
    };
    for (const Case& c : cases) Expect(c);
}

// A bankset image without a header is told by its CPU half, the first: an
// image the signing tool signed, while the whole image's end is not.
TEST(Identify7800, AHeaderlessBanksetImageByItsSignedCpuHalf) {
    // The half signed as the tool leaves it: $FF at $FFF8, a footer that
    // passes, the filler's bytes where the signature goes.
    auto signed_half = [](std::size_t size) {
        Image i = Filler(size);
        i[size / 2 - 8] = 0xFF;
        i[size / 2 - 7] = 0xF7;
        return i;
    };
    auto unsigned_end = [](Image i) {
        std::fill(i.end() - 128, i.end() - 8, std::uint8_t{0xFF});
        return Signed7800(i);
    };
    struct Row {
        const char* what;
        Image image;
        Console console;
        const char* scheme;
        const char* type;
        bool bankset;
        rom::Signature signature;
    };
    const Row rows[] = {
        {"64K: two halves of 32K", signed_half(64 * K), Console::atari7800, "linear", "", true,
         rom::Signature::unverified},
        {"its end passes the check, unsigned", unsigned_end(signed_half(64 * K)), Console::atari7800, "linear", "",
         true, rom::Signature::unverified},
        {"256K: SuperGame halves", signed_half(256 * K), Console::atari7800, "supergame", "", true,
         rom::Signature::unverified},
        {"the whole image signed too: a SuperGame one", [&] { Image i = signed_half(64 * K); return Signed7800(i); }(),
         Console::atari7800, "supergame", "78S4", false, rom::Signature::unverified},
        {"the half's $FFF8 is not the tool's", [&] { Image i = signed_half(64 * K); i[32 * K - 8] = 0xF1; return i; }(),
         Console::vcs2600, "F0", "26F0", false, rom::Signature::none},
        {"48K has no halves of 16K steps", signed_half(48 * K), Console::vcs2600, "4K", "264K", false,
         rom::Signature::none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const rom::Verdict v = rom::identify("game.bin", r.image);
        EXPECT_EQ(v.console, r.console);
        EXPECT_EQ(v.scheme, r.scheme);
        EXPECT_EQ(v.type, r.type);
        EXPECT_EQ(v.bankset, r.bankset);
        EXPECT_EQ(v.signature, r.signature);
        if (!r.bankset) continue;
        EXPECT_EQ(rom::kind_word(v), "bankset");
        EXPECT_EQ(rom::send_concern(v, "GAME.BIN"), "GAME.BIN is a bankset image, which no type of the Cart field takes.");
        EXPECT_NE(rom::describe(v).find(" bankset (7800, "), std::string::npos) << rom::describe(v);
    }
}

TEST(Identify7800, TheConsolesSignatureCheck) {
    struct Row {
        std::uint8_t fff8, fff9;
        bool passes;
    };
    const Row rows[] = {{0xFF, 0xF7, true},  {0xF1, 0x03, true},  {0xF3, 0x07, true},  {0xF0, 0xF7, false},
                        {0xE1, 0xF7, false}, {0xFF, 0x0B, false}, {0xFF, 0x01, false}, {0xFF, 0x02, false},
                        {0x00, 0x00, false}, {0xFF, 0xFF, false}};
    for (const Row& r : rows) {
        Image image = Filler(32 * K);
        Signed7800(image, r.fff8, r.fff9);
        rom::Verdict v = rom::identify("a.bin", image);
        EXPECT_EQ(v.console == Console::atari7800, r.passes) << std::hex << int(r.fff8) << " " << int(r.fff9);
        EXPECT_EQ(v.signature, r.passes ? rom::Signature::unverified : rom::Signature::none);
    }
}

struct HeaderCase {
    const char* what;
    std::size_t data_size;
    A78Fields fields;
    const char* scheme;
    const char* type;
    bool bankset;
    const char* pokey;
    int warnings;
};

TEST(Identify7800, ByHeader) {
    auto v3 = [](std::uint16_t word) {
        A78Fields f;
        f.cart_type = word;
        return f;
    };
    auto v4 = [](std::uint8_t mapper, std::uint16_t word = 0xFFFF, std::uint8_t options = 0, std::uint16_t audio = 0) {
        A78Fields f;
        f.version = 4;
        f.cart_type = word;
        f.mapper = mapper;
        f.mapper_options = options;
        f.audio = audio;
        return f;
    };
    auto sized = [](std::uint32_t said) {
        A78Fields f;
        f.rom_size = said;
        return f;
    };
    const HeaderCase cases[] = {
        {"v3 linear 16K", 16 * K, v3(0x0000), "linear", "7816", false, "", 0},
        {"v3 linear 8K fits 7816", 8 * K, v3(0x0000), "linear", "7816", false, "", 0},
        {"v3 linear 32K with POKEY at $4000", 32 * K, v3(0x0001), "linear", "7832", false, "$4000", 0},
        {"v3 linear 48K", 48 * K, v3(0x0000), "linear", "7848", false, "", 0},
        {"v3 linear 64K", 64 * K, v3(0x0000), "linear", "", false, "", 1},
        {"v3 SuperGame 64K", 64 * K, v3(0x0002), "supergame", "78S4", false, "", 0},
        {"v3 SuperGame 128K, POKEY at $450", 128 * K, v3(0x0042), "supergame", "78SG", false, "$450", 0},
        {"v3 SuperGame 144K, ROM at $4000", 144 * K, v3(0x000A), "supergame", "78S9", false, "", 0},
        {"v3 SuperGame 256K", 256 * K, v3(0x0002), "supergame", "", false, "", 1},
        {"v3 Activision", 128 * K, v3(0x0100), "activision", "78AC", false, "", 0},
        {"v3 Absolute", 64 * K, v3(0x0200), "absolute", "78AB", false, "", 0},
        {"v3 Souper", 128 * K, v3(0x1000), "souper", "", false, "", 1},
        {"v3 bankset SuperGame", 128 * K, v3(0x2002), "supergame", "", true, "", 1},
        {"v3 POKEY at $440 and $800", 32 * K, v3(0x8400), "linear", "7832", false, "$440+$800", 0},
        // A pair is written one way, whichever version's field names it.
        {"v3 POKEYs at $440 and $450", 32 * K, v3(0x0440), "linear", "7832", false, "$440+$450", 0},
        {"v4 POKEYs at $440 and $450", 32 * K, v4(0, 0xFFFF, 0, 0x0003), "linear", "7832", false, "$440+$450", 0},
        {"FF FF: the v3 word is off", 32 * K, v3(0xFFFF), "linear", "7832", false, "", 0},
        {"v4 SuperGame, v3 off", 128 * K, v4(1), "supergame", "78SG", false, "", 0},
        {"v4 Activision wins over a v3 SuperGame", 128 * K, v4(2, 0x0002), "activision", "78AC", false, "", 1},
        {"v4 linear agreeing with v3", 32 * K, v4(0, 0x0000), "linear", "7832", false, "", 0},
        {"v4 Absolute", 64 * K, v4(3), "absolute", "78AB", false, "", 0},
        {"v4 Souper", 128 * K, v4(4), "souper", "", false, "", 1},
        {"v4 an unknown mapper", 128 * K, v4(9), "", "", false, "", 1},
        {"v4 bankset option", 128 * K, v4(1, 0xFFFF, 0x80), "supergame", "", true, "", 1},
        {"v4 audio POKEY at $450 wins", 32 * K, v4(0, 0x0001, 0, 0x0002), "linear", "7832", false, "$450", 0},
        {"v4 no audio: the v3 POKEY", 32 * K, v4(0, 0x0001), "linear", "7832", false, "$4000", 0},
        {"a size field that disagrees", 32 * K, sized(48 * K), "linear", "7832", false, "", 1},
        {"no data after the header", 0, sized(16 * K), "linear", "7816", false, "", 2},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Image data = Filler(c.data_size);
        if (c.data_size) Signed7800(data);
        // A bankset image's footer ends its CPU half, the first.
        if (c.bankset) data[c.data_size / 2 - 8] = 0xFF, data[c.data_size / 2 - 7] = 0xF7;
        Image image = WithA78Header(data, c.fields);
        // The header decides over the name and the 2600 rules.
        rom::Verdict v = rom::identify("game.F8", image);
        EXPECT_EQ(v.console, Console::atari7800);
        EXPECT_EQ(v.source, Source::header);
        EXPECT_EQ(v.scheme, c.scheme);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.data_size, c.data_size);
        EXPECT_EQ(v.size, c.data_size + 128);
        ASSERT_TRUE(v.header.has_value());
        EXPECT_EQ(v.header->bankset, c.bankset);
        EXPECT_EQ(v.header->pokey, c.pokey);
        EXPECT_EQ(static_cast<int>(v.warnings.size()), c.warnings);
    }
}

TEST(Identify7800, HeaderFieldsAsStored) {
    A78Fields f;
    f.version = 4;
    f.title = "A title of exactly thirty-two ch";  // no NUL inside the field
    f.controllers[0] = 1;
    f.controllers[1] = 3;
    f.tv = 1;
    f.save = 2;
    f.mapper = 1;
    f.cart_type = 0xFFFF;
    Image data = Filler(64 * K);
    Image image = WithA78Header(Signed7800(data), f);
    rom::Verdict v = rom::identify("game.a78", image);
    ASSERT_TRUE(v.header.has_value());
    EXPECT_EQ(v.header->version, 4);
    EXPECT_EQ(v.header->title, "A title of exactly thirty-two ch");
    EXPECT_EQ(v.header->rom_size, 64 * K);
    EXPECT_EQ(v.header->cart_type, 0xFFFF);
    EXPECT_EQ(v.header->controllers[0], 1);
    EXPECT_EQ(v.header->controllers[1], 3);
    EXPECT_EQ(v.header->tv, 1);
    EXPECT_EQ(v.header->save, 2);
    EXPECT_EQ(v.header->mapper, 1);
    EXPECT_EQ(v.signature, rom::Signature::unverified);
    EXPECT_EQ(v.type, "78S4");
}

TEST(Identify7800, AHeaderWithoutTheSignatureIsWarnedOf) {
    Image data = Filler(32 * K);
    rom::Verdict v = rom::identify("game.a78", WithA78Header(data, A78Fields{}));
    EXPECT_EQ(v.signature, rom::Signature::fails);
    EXPECT_EQ(v.type, "7832");
    EXPECT_EQ(v.warnings.size(), 1u);
}

// A file too short for its header, or with a near-miss magic, is no header.
TEST(Identify7800, AlmostAHeader) {
    Image header = WithA78Header(Image(), A78Fields{});
    Image short_one(header.begin(), header.begin() + 127);
    EXPECT_NE(rom::identify("x.a78", short_one).source, Source::header);
    Image other = WithA78Header(Filler(16 * K), A78Fields{});
    other[9] = '1';  // ATARI7100
    EXPECT_NE(rom::identify("x.a78", other).source, Source::header);
}

}  // namespace
