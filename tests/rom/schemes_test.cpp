// Each 2600 scheme's evidence planted in filler, alone and against the
// evidence of another: which wins is the order the Stella emulator weighs
// them in, every row checked against its -rominfo when it was written.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "rom/rom.h"
#include "support/rom_images.h"

namespace {

using namespace rom_images;
using Bytes = std::vector<std::uint8_t>;

struct Plant_At {
    long at;  // from the end when negative
    Bytes bytes;
};

struct Row {
    const char* what;
    std::size_t size;
    std::vector<Plant_At> plants;
    const char* scheme;
    bool superchip = false;  // the image's banks start as SuperChip RAM does
};

Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

const Bytes STA_3E = {0x85, 0x3E}, STA_3F = {0x85, 0x3F};
// TV Boy's menu code, found where the reference finds it: anywhere in 512K.
const Bytes TV_BOY = {0x91, 0x82, 0x6C, 0xFC, 0xFF};
// A 32-bit little-endian ELF file's first bytes; machine 40 (the ARM) at 18.
const Bytes ELF_HEAD = {0x7F, 'E', 'L', 'F', 1, 1};
const Bytes ARM = {40, 0};

Image Build(const Row& r) {
    Image image = Filler(r.size);
    if (r.superchip) WithSuperChip(image);
    for (const Plant_At& p : r.plants) {
        const std::size_t at = p.at < 0 ? r.size - static_cast<std::size_t>(-p.at) : static_cast<std::size_t>(p.at);
        std::copy(p.bytes.begin(), p.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return image;
}

void Expect_Rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const rom::Verdict v = rom::identify("game.bin", Build(r));
        EXPECT_EQ(v.scheme, r.scheme) << r.what << ", " << r.size << " bytes";
        EXPECT_NE(v.source, rom::Source::size) << r.what;
    }
}

constexpr std::size_t K = rom_images::K;

TEST(Schemes2600, EachByItsEvidence) {
    Expect_Rows({
        {"CommaVid STA $F3FF,X", 2 * K, {{1000, {0x9D, 0xFF, 0xF3}}}, "CV"},
        {"CommaVid STA $F400,Y", 4 * K, {{1000, {0x99, 0x00, 0xF4}}}, "CV"},
        {"4K with RAM", 4 * K, {{0, Bytes(256, 0)}, {-6, Text("SC")}}, "4KSC"},
        {"Amiga's three hotspots", 4 * K, {{1000, {0x8D, 0xF8, 0x1F, 0x4A, 0x4A, 0x8D}}}, "FC"},
        {"Amiga STY/LDA", 32 * K, {{1000, {0x8C, 0xF9, 0xFF, 0xAD, 0xFC, 0xFF}}}, "FC"},
        {"UA STA $240", 8 * K, {{1000, {0x8D, 0x40, 0x02}}}, "UA"},
        {"UA BIT $2C0", 8 * K, {{1000, {0x2C, 0xC0, 0x02}}}, "UA"},
        {"Fotomania BIT $FC0", 8 * K, {{1000, {0x2C, 0xC0, 0x0F}}}, "0FA0"},
        {"Fotomania BIT $EFC0", 8 * K, {{1000, {0x2C, 0xC0, 0xEF}}}, "0FA0"},
        {"Activision JSR $D000; DEC $C5", 8 * K, {{1000, {0x20, 0x00, 0xD0, 0xC6, 0xC5}}}, "FE"},
        {"Activision BNE; JSR $FE73", 8 * K, {{1000, {0xD0, 0xFB, 0x20, 0x73, 0xFE}}}, "FE"},
        {"EconoBanking LDA $0800 twice", 8 * K, {{1000, {0xAD, 0x00, 0x08}}, {2000, {0xAD, 0x00, 0x08}}}, "0840"},
        {"EconoBanking NOP $0FFF; JMP twice", 8 * K,
         {{1000, {0x0C, 0xFF, 0x0F, 0x4C}}, {2000, {0x0C, 0xFF, 0x0F, 0x4C}}}, "0840"},
        {"Pink Panther LDA $39; JMP", 8 * K, {{1000, {0xA5, 0x39, 0x4C}}}, "WD"},
        {"E7 in 12K", 12 * K, {{1000, {0x8D, 0xE7, 0x1F}}}, "E7"},
        {"3E in 16K", 16 * K, {{1000, STA_3E}, {2000, STA_3F}, {3000, STA_3F}}, "3E"},
        {"3F in 20K, no size of its own", 20 * K, {{1000, STA_3F}, {3000, STA_3F}}, "3F"},
        {"3E in 256K", 256 * K, {{1000, STA_3E}, {2000, STA_3F}, {3000, STA_3F}}, "3E"},
        {"3F in 512K", 512 * K, {{1000, STA_3F}, {3000, STA_3F}}, "3F"},
        {"an ARM loader in 29K", 29 * K, {{100, {0xA0, 0xC1, 0x1F, 0xE0}}}, "FA2"},
        {"FA2's empty last 3K", 32 * K, {{29 * K, Bytes(3 * K, 0)}}, "FA2"},
        {"Chetiry's tag", 60 * K, {{1000, Text("LENIN")}}, "CTY"},
        {"CDF three times", 32 * K, {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}}, "CDF"},
        {"CDFJ+ once", 128 * K, {{100, Text("PLUSCDFJ")}}, "CDF"},
        {"CDF in 512K", 512 * K, {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}}, "CDF"},
        {"DPC+ twice", 32 * K, {{100, Text("DPC+")}, {200, Text("DPC+")}}, "DPC+"},
        {"BUS twice", 32 * K, {{100, Text("BUS")}, {200, Text("BUS")}}, "BUS"},
        {"4A50 at the NMI vector", 64 * K, {{-6, {0x50, 0x4A}}}, "4A50"},
        {"4A50 in 128K", 128 * K, {{-6, {0x50, 0x4A}}}, "4A50"},
        {"EFEF at $FFF8", 64 * K, {{-8, Text("EFEF")}}, "EF"},
        {"EFEF at $FFF9", 64 * K, {{-7, Text("EFEF")}}, "EF"},
        {"EFSC at $FFF8", 64 * K, {{-8, Text("EFSC")}}, "EFSC"},
        {"EF by NOP $FFE0 with RAM", 64 * K, {{1000, {0x0C, 0xE0, 0xFF}}}, "EFSC", true},
        {"X07 NOP $082D", 64 * K, {{1000, {0x0C, 0x2D, 0x08}}}, "X07"},
        {"DFDF", 128 * K, {{-8, Text("DFDF")}}, "DF"},
        {"DFSC", 128 * K, {{-8, Text("DFSC")}}, "DFSC"},
        {"BFBF", 256 * K, {{-8, Text("BFBF")}}, "BF"},
        {"BFSC", 256 * K, {{-8, Text("BFSC")}}, "BFSC"},
        {"SB LDA $0800,X", 128 * K, {{1000, {0xBD, 0x00, 0x08}}}, "SB"},
        {"3EX twice", 32 * K, {{1000, Text("3EX")}, {2000, Text("3EX")}}, "3EX"},
        {"3EX twice in 20K", 20 * K, {{1000, Text("3EX")}, {2000, Text("3EX")}}, "3EX"},
        {"TJ3E in 2K", 2 * K, {{100, Text("TJ3E")}}, "3E+"},
        {"TJ3E in 128K over DF", 128 * K, {{100, Text("TJ3E")}, {-8, Text("DFDF")}}, "3E+"},
        {"MDMC in the first 8K", 128 * K, {{100, Text("MDMC")}}, "MDM"},
        {"MDMC in 256K", 256 * K, {{100, Text("MDMC")}}, "MDM"},
        {"MDMC in 512K", 512 * K, {{7000, Text("MDMC")}}, "MDM"},
        {"TV Boy's menu code at 0x403", 512 * K, {{0x403, TV_BOY}}, "TVBOY"},
        {"TV Boy's menu code near the end", 512 * K, {{-6, TV_BOY}}, "TVBOY"},
        {"an ELF program for the ARM", 85348, {{0, ELF_HEAD}, {18, ARM}}, "ELF"},
        {"an ELF program of 8K", 8 * K, {{0, ELF_HEAD}, {18, ARM}, {1000, {0x8D, 0xE0, 0x1F}}}, "ELF"},
        {"a movie cartridge", 5 * 1024 * K, {{0, {'M', 'V', 'C', 0}}}, "MVC"},
        {"a movie cartridge's mark inside its first 8K: those 8K alone", 16 * K,
         {{100, {'M', 'V', 'C', 0}}, {5000, {0x8D, 0xE0, 0x1F}}}, "E0"},
    });
}

TEST(Schemes2600, WhichEvidenceWins) {
    Expect_Rows({
        {"CV over 4KSC", 4 * K, {{0, Bytes(256, 0)}, {-6, Text("SC")}, {300, {0x9D, 0xFF, 0xF3}}}, "CV"},
        {"4KSC over FC", 4 * K, {{0, Bytes(256, 0)}, {-6, Text("SC")}, {300, {0x8D, 0xF8, 0x1F, 0x4A, 0x4A, 0x8D}}},
         "4KSC"},
        {"E0 over 3F", 8 * K, {{1000, {0x8D, 0xE0, 0x1F}}, {1200, STA_3F}, {1300, STA_3F}}, "E0"},
        {"3F over UA", 8 * K, {{1000, {0x8D, 0x40, 0x02}}, {1200, STA_3F}, {1300, STA_3F}}, "3F"},
        {"UA over 0FA0", 8 * K, {{1000, {0x2C, 0xC0, 0x0F}}, {1200, {0x8D, 0x40, 0x02}}}, "UA"},
        {"0FA0 over FE", 8 * K, {{1000, {0x2C, 0xC0, 0x0F}}, {1200, {0x20, 0x00, 0xD0, 0xC6, 0xC5}}}, "0FA0"},
        {"FE over 0840", 8 * K,
         {{1000, {0xAD, 0x00, 0x08}}, {1100, {0xAD, 0x00, 0x08}}, {1200, {0x20, 0x00, 0xD0, 0xC6, 0xC5}}}, "FE"},
        {"E7 over WD", 8 * K, {{1000, {0xAD, 0xE4, 0xFF}}, {1200, {0xA5, 0x39, 0x4C}}}, "E7"},
        {"WD over FC", 8 * K, {{1000, {0x8C, 0xF9, 0xFF, 0xAD, 0xFC, 0xFF}}, {1200, {0xA5, 0x39, 0x4C}}}, "WD"},
        {"E7 over FC in 16K", 16 * K, {{1000, {0x8D, 0xE7, 0x1F}}, {2000, {0x8C, 0xF9, 0xFF, 0xAD, 0xFC, 0xFF}}}, "E7"},
        {"FC over 3E in 16K", 16 * K,
         {{2000, {0x8C, 0xF9, 0xFF, 0xAD, 0xFC, 0xFF}}, {1100, STA_3E}, {1200, STA_3F}, {1300, STA_3F}}, "FC"},
        {"CTY over CDF", 32 * K, {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}, {500, Text("LENIN")}},
         "CTY"},
        {"CDF over DPC+", 32 * K,
         {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}, {500, Text("DPC+")}, {600, Text("DPC+")}}, "CDF"},
        {"DPC+ over SuperChip RAM", 32 * K, {{500, Text("DPC+")}, {600, Text("DPC+")}}, "DPC+", true},
        {"3F over BUS", 32 * K, {{1200, STA_3F}, {1300, STA_3F}, {500, Text("BUS")}, {600, Text("BUS")}}, "3F"},
        {"3F over FA2's empty 3K", 32 * K, {{29 * K, Bytes(3 * K, 0)}, {1200, STA_3F}, {1300, STA_3F}}, "3F"},
        {"CDF over 3E in 64K", 64 * K,
         {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}, {1100, STA_3E}, {1200, STA_3F}, {1300, STA_3F}},
         "CDF"},
        {"3EX over 3E", 8 * K, {{100, STA_3E}, {200, STA_3F}, {300, STA_3F}, {1000, Text("3EX")}, {2000, Text("3EX")}},
         "3EX"},
        {"CDF over 3EX in 32K", 32 * K,
         {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}, {1000, Text("3EX")}, {2000, Text("3EX")}}, "CDF"},
        {"3EX over CDF in 64K", 64 * K,
         {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}, {1000, Text("3EX")}, {2000, Text("3EX")}}, "3EX"},
        {"SuperChip RAM over 3EX", 16 * K, {{1000, Text("3EX")}, {2000, Text("3EX")}}, "F6SC", true},
        {"3F over 4A50", 64 * K, {{-6, {0x50, 0x4A}}, {1200, STA_3F}, {1300, STA_3F}}, "3F"},
        {"4A50 over EF", 64 * K, {{-6, {0x50, 0x4A}}, {100, {0x0C, 0xE0, 0xFF}}}, "4A50"},
        {"EF over X07", 64 * K, {{100, {0x0C, 0xE0, 0xFF}}, {200, {0xAD, 0x0D, 0x08}}}, "EF"},
        {"3E over DF", 128 * K, {{-8, Text("DFSC")}, {100, STA_3E}, {200, STA_3F}, {300, STA_3F}}, "3E"},
        {"DF over 3F", 128 * K, {{-8, Text("DFDF")}, {1200, STA_3F}, {1300, STA_3F}}, "DF"},
        {"3F over CDF in 128K", 128 * K,
         {{100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}, {1200, STA_3F}, {1300, STA_3F}}, "3F"},
        {"CDF over 4A50", 128 * K, {{-6, {0x50, 0x4A}}, {100, Text("CDF")}, {200, Text("CDF")}, {300, Text("CDF")}},
         "CDF"},
        {"4A50 over SB", 128 * K, {{-6, {0x50, 0x4A}}, {100, {0xBD, 0x00, 0x08}}}, "4A50"},
        {"3E over BF", 256 * K, {{-8, Text("BFSC")}, {100, STA_3E}, {200, STA_3F}, {300, STA_3F}}, "3E"},
        {"BF over 3F", 256 * K, {{-8, Text("BFBF")}, {1200, STA_3F}, {1300, STA_3F}}, "BF"},
        {"TV Boy over 3E in 512K", 512 * K, {{0x403, TV_BOY}, {100, STA_3E}, {200, STA_3F}, {300, STA_3F}}, "TVBOY"},
        {"TV Boy over 3EX", 512 * K, {{0x403, TV_BOY}, {1000, Text("3EX")}, {2000, Text("3EX")}}, "TVBOY"},
        {"TV Boy over CDF", 512 * K,
         {{0x403, TV_BOY}, {500, Text("CDF")}, {600, Text("CDF")}, {700, Text("CDF")}}, "TVBOY"},
        {"MDM over TV Boy", 512 * K, {{0x403, TV_BOY}, {100, Text("MDMC")}}, "MDM"},
        {"3E+ over TV Boy", 512 * K, {{0x403, TV_BOY}, {100, Text("TJ3E")}}, "3E+"},
        {"3E over CDF in 512K", 512 * K,
         {{500, Text("CDF")}, {600, Text("CDF")}, {700, Text("CDF")}, {100, STA_3E}, {200, STA_3F}, {300, STA_3F}},
         "3E"},
    });
}

// What a size tells alone, and evidence that its size does not look for.
TEST(Schemes2600, BySizeAlone) {
    struct Sized {
        const char* what;
        std::size_t size;
        std::vector<Plant_At> plants;
        const char* scheme;
    };
    const Sized rows[] = {
        {"24K", 24 * K, {}, "FA2"},
        {"28K", 28 * K, {}, "FA2"},
        {"29K without an ARM loader", 29 * K, {}, "DPC+"},
        {"60K", 60 * K, {}, "F4"},
        {"128K", 128 * K, {}, "SB"},
        {"256K", 256 * K, {}, "SB"},
        {"512K", 512 * K, {}, "4K"},
        {"8,195 bytes", 8 * K + 3, {}, "WDSW"},
        {"BFBF in 128K is no BF", 128 * K, {{-8, Text("BFBF")}}, "SB"},
        {"EFEF at $FFFC is past the tag's place", 64 * K, {{-4, Text("EFEF")}}, "F0"},
        {"EFEF 32K is no EF size", 32 * K, {{-8, Text("EFEF")}}, "F4"},
        {"MDMC past the first 8K", 32 * K, {{9 * K, Text("MDMC")}}, "F4"},
        {"CDF back to back counts twice", 32 * K, {{100, Text("CDFCDFCDF")}}, "F4"},
        {"a movie mark past the first 8K", 16 * K, {{8188, {'M', 'V', 'C', 0}}}, "F6"},
        {"a movie mark inside 8K that does not start it", 29 * K, {{4000, {'M', 'V', 'C', 0}}}, "F8"},
        {"3EX once is not enough", 32 * K, {{1000, Text("3EX")}}, "F4"},
        {"3EX in 4K is no 3EX", 4 * K, {{1000, Text("3EX")}, {2000, Text("3EX")}}, "4K"},
        {"CDF twice is not enough", 32 * K, {{100, Text("CDF")}, {200, Text("CDF")}}, "F4"},
        {"DPC+ in 64K", 64 * K, {{100, Text("DPC+")}, {200, Text("DPC+")}}, "F0"},
        {"UA in 16K", 16 * K, {{100, {0x8D, 0x40, 0x02}}}, "F6"},
        {"SuperChip RAM in 64K", 64 * K, {}, "F0"},
        {"CommaVid's STA under 2K", 1 * K, {{100, {0x9D, 0xFF, 0xF3}}}, "2K"},
        {"CommaVid's STA in 3K", 3 * K, {{100, {0x9D, 0xFF, 0xF3}}}, "4K"},
        // As the reference has it: one STA $3F is one bank, and no Tigervision.
        {"STA $3E and one STA $3F in 128K", 128 * K, {{900, STA_3E}, {1000, STA_3F}}, "SB"},
        {"TV Boy's code in 256K is no TV Boy", 256 * K, {{0x403, TV_BOY}}, "SB"},
        {"TV Boy's code ending the image is not sought", 512 * K, {{-5, TV_BOY}}, "4K"},
        {"an ELF file for another machine", 8 * K, {{0, ELF_HEAD}, {18, {3, 0}}}, "F8"},
        {"an ELF file of 64-bit words", 8 * K, {{0, {0x7F, 'E', 'L', 'F', 2, 1}}, {18, ARM}}, "F8"},
        {"FE with two STA $1FF9 is F8's", 8 * K,
         {{100, {0x20, 0x00, 0xD0, 0xC6, 0xC5}}, {200, {0x8D, 0xF9, 0x1F}}, {300, {0x8D, 0xF9, 0x1F}}}, "F8"},
    };
    for (const Sized& r : rows) {
        Row row{r.what, r.size, r.plants, r.scheme, std::string(r.what) == "SuperChip RAM in 64K"};
        const rom::Verdict v = rom::identify("game.bin", Build(row));
        EXPECT_EQ(v.scheme, r.scheme) << r.what;
        EXPECT_EQ(v.source, rom::Source::size) << r.what;
    }
}

// A size no scheme has is run as 4K, as the reference does, and marked as a
// guess, so that the emulator is left to decide; the sizes of a scheme are not.
TEST(Schemes2600, ASizeNoSchemeHasIsMarked) {
    const std::pair<std::size_t, bool> rows[] = {
        {10 * K - 1, true}, {5000, true}, {20 * K, true}, {512 * K, true}, {3000, false},
        {8 * K, false},     {12 * K, false}, {60 * K, false}, {128 * K, false},
    };
    for (const auto& [size, marked] : rows) {
        const rom::Verdict v = rom::identify("game.bin", Filler(size));
        EXPECT_EQ(v.size_of_no_scheme, marked) << size;
        if (marked) {
            EXPECT_EQ(v.scheme, "4K") << size;
        }
    }
}

// A file too large to read whole is told by its first 8K, as the reference
// runs a movie cartridge's: a movie by its mark at the start, else no image.
TEST(Schemes2600, AMovieCartridgeOfAnySizeByItsFirst8K) {
    struct Row {
        const char* what;
        const char* name;
        std::vector<Plant_At> plants;
        std::size_t head;  // bytes of the head handed in
        const char* scheme;  // "" for no ROM image
        // For an image: whether its 8K told the scheme or only their size
        // did, which decides whether the emulator is told it.
        rom::Source source = rom::Source::content;
    };
    const std::size_t size = 40 * 1024 * K;
    const Bytes mark = {'M', 'V', 'C', 0};
    const Row rows[] = {
        {"the mark at the start", "movie.bin", {{0, mark}}, 8 * K, "MVC"},
        {"the mark inside the first 8K: those 8K as a game", "movie.bin", {{100, mark}, {3000, {0x8D, 0xE0, 0x1F}}},
         8 * K, "E0"},
        {"the mark inside 8K that tell nothing: their size chose", "movie.bin", {{100, mark}}, 8 * K, "F8",
         rom::Source::size},
        {"no mark", "movie.bin", {}, 8 * K, ""},
        {"a mark without its zero", "movie.bin", {{0, {'M', 'V', 'C', 1}}}, 8 * K, ""},
        {"a head too short to tell", "movie.bin", {{0, mark}}, 100, ""},
        {"a name that says it is something else", "movie.txt", {{0, mark}}, 8 * K, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Image head = Build({r.what, 8 * K, r.plants, ""});
        head.resize(r.head);
        const rom::Verdict v = rom::identify_too_large(r.name, head, size);
        EXPECT_EQ(v.scheme, r.scheme);
        EXPECT_EQ(v.size, size);
        EXPECT_EQ(v.not_rom.empty(), *r.scheme != 0) << v.not_rom;
        if (*r.scheme != 0) {
            EXPECT_EQ(rom::source_name(v.source), rom::source_name(r.source));
        }
    }
    Image head = Build({"movie", 8 * K, {{0, mark}}, ""});
    const rom::Verdict movie = rom::identify_too_large("movie.bin", head, size);
    EXPECT_EQ(movie.console, rom::Console::vcs2600);
    EXPECT_EQ(movie.type, "");
    EXPECT_EQ(rom::send_concern(movie, "MOVIE.BIN"), "MOVIE.BIN is a movie cartridge of 40960K, which no cartridge holds.");
    EXPECT_EQ(rom::send_concern(rom::identify("movie.bin", Build({"movie", 64 * K, {{0, mark}}, ""})), "MOVIE.BIN"),
              "MOVIE.BIN is a movie cartridge of 64K, which no cartridge holds.");
}

TEST(Schemes2600, AnExtensionNamesAnyScheme) {
    const std::pair<const char*, const char*> rows[] = {
        {"game.fe", "FE"},   {"GAME.UA", "UA"},     {"x.3ep", "3E+"},     {"x.DPCP", "DPC+"}, {"x.3e+", "3E+"},
        {"x.cm", "CM"},      {"x.2in1", "2IN1"},    {"x.TVBOY", "TVBOY"}, {"x.p2", "DPC"},    {"x.0840", "0840"},
        {"x.f8sc", "F8SC"},  {"x.bin", "F8"},
    };
    for (const auto& [name, scheme] : rows) {
        const rom::Verdict v = rom::identify(name, Filler(8 * K));
        EXPECT_EQ(v.scheme, scheme) << name;
        EXPECT_EQ(v.source, std::string(scheme) == "F8" ? rom::Source::size : rom::Source::file_name) << name;
    }
}

}  // namespace
