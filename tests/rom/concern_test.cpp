// What is no ROM image, the one sentence before a send, a dump's remarks, and
// the 7800's signature and cart flags as Tolvane reports them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rom/rom.h"
#include "support/rom_images.h"

namespace {

using namespace rom_images;

Image Text(const std::string& s) { return Image(s.begin(), s.end()); }
Image Lines(std::size_t size) {
    Image out;
    while (out.size() < size) {
        const std::string line = "        lda #$" + std::to_string(out.size() % 100) + "    ; a line of source\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(size);
    return out;
}
Image Planted(std::size_t size, std::initializer_list<std::uint8_t> run) {
    Image image = Filler(size);
    return Plant(image, 1000, run);
}
Image Header(Image data, A78Fields f = {}) { return WithA78Header(data, f); }
Image Signed(std::size_t size) {
    Image data = Filler(size);
    return Signed7800(data);
}

TEST(NotARom, ByNameSizeAndContent) {
    struct Row {
        const char* name;
        Image bytes;
        const char* why;  // "" for a ROM image
    };
    Image title = Filler(4 * K);
    const Image words = Text("STAR DRIFT (C) 2026\nPRESS FIRE\n");
    std::copy(words.begin(), words.end(), title.begin() + 100);
    const Row rows[] = {
        {"TOLVANE.CFG", Filler(64), "it is Tolvane's settings file"},
        {"c:\\tv\\tolvane.cfg", Filler(64), "it is Tolvane's settings file"},
        {"/home/ann/7800ctrl.exe", Filler(8 * K), "it is the transfer tool"},
        {"notes.txt", Filler(6), "its extension .TXT says it is a text"},
        {"GAME.ASM", Filler(4 * K), "its extension .ASM says it is an assembler source"},
        {"game.lst", Filler(4 * K), "its extension .LST says it is a listing"},
        {"vcs.h", Filler(2 * K), "its extension .H says it is a header"},
        {"EMPTY.BIN", Image(), "it is empty"},
        {"huge.bin", Filler(600 * K), "its 614,400 bytes are more than any scheme takes"},
        {"huge.a78", Header(Filler(1025 * K)), "its 1,049,728 bytes are more than any scheme takes"},
        {"source.bin", Lines(3000), "it is text in lines"},
        {"README", Text("Put the cartridge in.\n"), "it is text in lines"},
        // Images all the same: a title in a game, a printable byte, the largest sizes.
        {"game.bin", title, ""},
        {"one.bin", Text("1"), ""},
        {"no lines.bin", Text(std::string(4096, 'A')), ""},
        {"big.bin", Filler(512 * K), ""},
        {"movie.bin", [] {
             Image m = Filler(2048 * K);
             return Plant(m, 0, {'M', 'V', 'C', 0});
         }(), ""},
        {"game.a78", Header(Signed(144 * K)), ""},
        {"game.rom", Filler(8 * K), ""},
    };
    for (const Row& r : rows) {
        const rom::Verdict v = rom::identify(r.name, r.bytes);
        EXPECT_EQ(v.not_rom, r.why) << r.name;
        if (*r.why) {
            EXPECT_EQ(v.console, rom::Console::unknown) << r.name;
            EXPECT_EQ(v.type, "") << r.name;
            EXPECT_EQ(rom::row_text(v), rom::size_text(r.bytes.size())) << r.name << ": no type on the row";
        }
    }
    EXPECT_EQ(rom::identify_too_large("", {}, 2 * 1024 * K).not_rom, "its 2,097,152 bytes are more than any scheme takes");
}

TEST(SendConcern, OnlyWhereTheCartridgeMayNotRunTheImage) {
    struct Row {
        const char* what;
        Image bytes;
        const char* name;
        const char* sentence;  // null: no question
    };
    A78Fields bankset;
    bankset.version = 4;
    bankset.mapper = 1;
    bankset.mapper_options = 0x80;
    Image two_halves = Signed(256 * K);
    two_halves[128 * K - 8] = 0xFF, two_halves[128 * K - 7] = 0xF7;
    const Row rows[] = {
        {"a 4K game", Filler(4 * K), "GAME.BIN", nullptr},
        {"a named F6 of 8K: a type stands for it", Filler(8 * K), "GAME.F6", nullptr},
        {"a signed 7800 image", Header(Signed(32 * K)), "DRIFT.A78", nullptr},
        {"FE", Planted(8 * K, {0x20, 0x00, 0xF0, 0x84, 0xD6}), "GAME.BIN",
         "GAME.BIN looks like FE (Activision, 8K), which no type of the Cart field stands for."},
        {"3F of 512K", [] {
             Image i = Planted(512 * K, {0x85, 0x3F});
             return Plant(i, 5000, {0x85, 0x3F});
         }(), "MINER.BIN", "MINER.BIN looks like 3F (Tigervision, 512K), which no type of the Cart field stands for."},
        {"notes", Filler(6), "NOTES.TXT", "NOTES.TXT is no ROM image: its extension .TXT says it is a text."},
        {"empty", Image(), "EMPTY.BIN", "EMPTY.BIN is no ROM image: it is empty."},
        {"the settings", Filler(300), "TOLVANE.CFG", "TOLVANE.CFG is no ROM image: it is Tolvane's settings file."},
        {"an unsigned footer", Header(Filler(32 * K)), "DRIFT.A78",
         "DRIFT.A78's bytes at $FFF8/$FFF9 fail the console's check: a 7800 does not start it."},
        {"a bankset", Header(two_halves, bankset), "BANKS.A78",
         "BANKS.A78 is a bankset image, which no type of the Cart field takes."},
    };
    for (const Row& r : rows) {
        const std::optional<std::string> s = rom::send_concern(rom::identify(r.name, r.bytes), r.name);
        if (!r.sentence) {
            EXPECT_FALSE(s.has_value()) << r.what << ": " << *s;
        } else {
            ASSERT_TRUE(s.has_value()) << r.what;
            EXPECT_EQ(*s, r.sentence) << r.what;
        }
    }
    // A verdict of nothing read is no image either.
    EXPECT_EQ(rom::send_concern(rom::Verdict{}, "X.BIN"), "X.BIN is no ROM image.");
}

TEST(DumpRemarks, WhatCameBack) {
    struct Row {
        const char* what;
        Image bytes;
        const char* chosen;
        std::vector<std::string> remarks;
    };
    Image ff_tail = Filler(8 * K);
    std::fill(ff_tail.begin() + 4 * K, ff_tail.end(), 0xFF);
    Image twice = Filler(8 * K);
    WithEqualHalves(twice);
    const Row rows[] = {
        {"an empty slot", Image(8 * K, 0xFF), "26F8", {"holds only $FF: is a cartridge in the slot?"}},
        {"a slot of zeros", Image(16 * K, 0x00), "26F6", {"holds only $00: is a cartridge in the slot?"}},
        {"a 4K cartridge and $FF", ff_tail, "26F8", {"the last 4,096 bytes are $FF: a 4K cartridge dumped as 26F8?"}},
        {"a 4K cartridge twice", twice, "26F8", {"the last 4,096 bytes repeat the first: a 4K cartridge dumped as 26F8?"}},
        {"a repeat dumped by Auto Detect", twice, "TEST",
         {"the last 4,096 bytes repeat the first: a 4K cartridge dumped as 8K?"}},
        {"an F8 by size", Filler(8 * K), "26F8", {}},
        {"an E0 dumped as F8", Planted(8 * K, {0x8D, 0xE0, 0x1F}), "26F8", {"it looks like 26E0 (E0, 8K), not 26F8"}},
        {"an FE dumped as F8", Planted(8 * K, {0x20, 0x00, 0xF0, 0x84, 0xD6}), "26F8",
         {"it looks like FE (Activision, 8K), not 26F8"}},
        {"Auto Detect names no type to contradict", Planted(8 * K, {0x8D, 0xE0, 0x1F}), "TEST", {}},
        {"a 7800 16K image", Signed(16 * K), "7816", {}},
        {"a 7800 image dumped as a 2600 type", Signed(16 * K), "26F6", {"it looks like 7816 (linear, 16K), not 26F6"}},
    };
    for (const Row& r : rows) {
        const rom::Verdict v = rom::identify("DUMP.BIN", r.bytes);
        EXPECT_EQ(rom::dump_remarks(v, r.bytes, r.chosen), r.remarks) << r.what;
    }
}

TEST(Signature7800, NeverVerifiedOnlyPresent) {
    struct Row {
        const char* what;
        std::uint8_t fill;  // the signature's 120 bytes; 1: filler
        bool footer;
        rom::Signature state;
    };
    const Row rows[] = {
        {"a signature present", 1, true, rom::Signature::unverified},
        {"zeros where it lives", 0x00, true, rom::Signature::absent},
        {"$FF where it lives", 0xFF, true, rom::Signature::absent},
        {"a footer that fails", 1, false, rom::Signature::fails},
        {"a footer that fails, nothing signed", 0x00, false, rom::Signature::fails},
    };
    for (const Row& r : rows) {
        Image data = Filler(32 * K);
        if (r.footer) Signed7800(data);
        if (r.fill != 1) std::fill(data.end() - 128, data.end() - 8, r.fill);
        const rom::Verdict v = rom::identify("x.a78", Header(data));
        EXPECT_EQ(v.signature, r.state) << r.what;
        EXPECT_EQ(v.warnings.empty(), r.footer) << r.what;
    }
    EXPECT_EQ(rom::signature_name(rom::Signature::unverified), "present, not verified");
    EXPECT_EQ(rom::signature_name(rom::Signature::absent), "absent");
    EXPECT_EQ(rom::signature_name(rom::Signature::fails), "fails the console's check");
}

// A bankset image holds the CPU's half first: its footer is the one checked.
TEST(Signature7800, ABanksetImageIsCheckedInItsCpuHalf) {
    A78Fields f;
    f.version = 4;
    f.mapper = 1;
    f.mapper_options = 0x80;
    Image cpu_signed = Filler(128 * K);
    Signed7800(cpu_signed);  // the end of the graphics half only
    EXPECT_EQ(rom::identify("b.a78", Header(cpu_signed, f)).signature, rom::Signature::fails);
    Image right = Filler(128 * K);
    right[64 * K - 8] = 0xFF, right[64 * K - 7] = 0xF7;
    const rom::Verdict v = rom::identify("b.a78", Header(right, f));
    EXPECT_EQ(v.signature, rom::Signature::unverified);
    EXPECT_EQ(v.type, "");
    ASSERT_EQ(v.warnings.size(), 1u);
    EXPECT_NE(v.warnings[0].find("bankset"), std::string::npos) << v.warnings[0];
}

TEST(Header7800, CartFlagsAndControllers) {
    struct Row {
        const char* what;
        A78Fields fields;
        std::vector<std::string> flags;
    };
    auto v3 = [](std::uint16_t word, std::uint8_t expansion = 0, std::uint8_t irq = 0) {
        A78Fields f;
        f.cart_type = word;
        f.expansion = expansion;
        f.irq = irq;
        return f;
    };
    auto v4 = [](std::uint8_t mapper, std::uint8_t options, std::uint16_t audio = 0, std::uint16_t interrupt = 0) {
        A78Fields f;
        f.version = 4;
        f.mapper = mapper;
        f.mapper_options = options;
        f.audio = audio;
        f.interrupt = interrupt;
        return f;
    };
    const Row rows[] = {
        {"v3 nothing", v3(0x0000), {}},
        {"v3 RAM at $4000", v3(0x0006), {"RAM at $4000"}},
        {"v3 ROM at $4000 and bank RAM", v3(0x0028), {"ROM at $4000", "bank RAM"}},
        {"v3 bank 6, mirror RAM, YM2151, halt RAM", v3(0x4890),
         {"bank 6 at $4000", "RAM mirrored at $4000", "YM2151 at $460", "halt bank RAM"}},
        {"the XM", v3(0x0000, 1), {"XM"}},
        {"v3 word off", v3(0xFFFF), {}},
        {"v4 linear RAM", v4(0, 1), {"RAM at $4000"}},
        {"v4 SuperGame EXRAM/M2", v4(1, 3), {"EXRAM/M2 at $4000"}},
        {"v4 linear has two bits of option", v4(0, 4), {}},
        {"v4 SuperGame EXROM", v4(1, 4), {"EXROM at $4000"}},
        {"v4 SuperGame EXFIX, bankset", v4(1, 0x85), {"EXFIX at $4000"}},
        {"v4 Souper EXRAM", v4(4, 1), {"EXRAM at $4000"}},
        {"v4 audio chips", v4(0, 0, 0x0038), {"YM2151 at $460", "COVOX at $430", "ADPCM stream at $420"}},
        // The chips that interrupt the CPU, said alike whichever version's field tells.
        {"v3 IRQ from the YM2151", v3(0x0800, 0, 0x08), {"YM2151 at $460", "IRQ from the YM2151"}},
        {"v3 IRQ from each POKEY", v3(0x0440, 0, 0x17),
         {"IRQ from the POKEY at $4000", "IRQ from the POKEY at $450", "IRQ from the POKEY at $440",
          "IRQ from the POKEY at $800"}},
        {"v4 IRQ from the YM2151", v4(0, 0, 0x0008, 0x0004), {"YM2151 at $460", "IRQ from the YM2151"}},
        {"v4 IRQ from both POKEYs of a pair", v4(0, 0, 0x0003, 0x0003),
         {"IRQ from the POKEY at $450", "IRQ from the POKEY at $440"}},
        {"v4 interrupts win over v3's",
         [&] { A78Fields f = v4(0, 0, 0x0004, 0x0001); f.cart_type = 0; f.irq = 0x08; return f; }(),
         {"IRQ from the POKEY at $800"}},
        {"a v4 header's interrupts are its own", [&] { A78Fields f = v4(0, 0, 0x0008); f.irq = 0x08; return f; }(),
         {"YM2151 at $460"}},
    };
    for (const Row& r : rows) {
        const rom::Verdict v = rom::identify("x.a78", Header(Signed(64 * K), r.fields));
        ASSERT_TRUE(v.header.has_value());
        EXPECT_EQ(v.header->flags, r.flags) << r.what;
    }
    const char* const names[] = {"none",         "7800 joystick", "lightgun",    "paddle",   "trakball",
                                 "2600 joystick", "2600 driving", "2600 keypad", "ST mouse", "Amiga mouse",
                                 "AtariVox/SaveKey", "SNES2Atari", "Mega7800"};
    for (std::uint8_t code = 0; code < std::size(names); ++code) EXPECT_EQ(rom::controller_name(code), names[code]);
    EXPECT_EQ(rom::controller_name(13), "unknown (13)");
}

// The header tool leaves the version-3 word zero beside a version-4 mapper.
TEST(Header7800, AZeroV3WordBesideAV4MapperIsNoDisagreement) {
    A78Fields f;
    f.version = 4;
    f.mapper = 1;
    f.cart_type = 0;
    const rom::Verdict v = rom::identify("x.a78", Header(Signed(128 * K), f));
    EXPECT_EQ(v.type, "78SG");
    EXPECT_TRUE(v.warnings.empty()) << v.warnings[0];
    f.cart_type = 0x0100;  // Activision: a word that does say something else
    EXPECT_EQ(rom::identify("x.a78", Header(Signed(128 * K), f)).warnings.size(), 1u);
}

}  // namespace
