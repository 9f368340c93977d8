// Whether an image and a chosen type of the grid go together, the sentence
// the screen asks and the command line refuses with, and the grid's codes.
#include <gtest/gtest.h>

#include <string>

#include "rom/rom.h"
#include "support/rom_images.h"

namespace {

using namespace rom_images;

struct Row {
    const char* what;
    Image image;
    const char* name;
    const char* chosen;
    const char* sentence;  // nullptr: no contradiction
};

Image Signed(std::size_t size) {
    Image image = Filler(size);
    return Signed7800(image);
}
Image E0() {
    Image image = Filler(8 * K);
    return Plant(image, 100, {0xAD, 0xE0, 0x1F});
}
Image Tigervision() {
    Image image = Filler(8 * K);
    Plant(image, 100, {0x85, 0x3F});
    return Plant(image, 200, {0x85, 0x3F});
}
Image SuperChip8K() {
    Image image = Filler(8 * K);
    return WithSuperChip(image);
}

TEST(Contradiction, TheSentenceForEachKind) {
    const Row rows[] = {
        {"DPC on F8", Filler(10495), "PITFAL~1.A26", "26F8",
         "PITFAL~1.A26 looks like 26P2 (Pitfall II, 10K), not 26F8."},
        {"DPC on its type", Filler(10495), "PITFAL~1.A26", "26P2", nullptr},
        {"E0 on F8", E0(), "FROGGER.BIN", "26F8", "FROGGER.BIN looks like 26E0 (E0, 8K), not 26F8."},
        {"SuperChip F8 on F8", SuperChip8K(), "GAME.BIN", "26F8", nullptr},
        {"SuperChip F8 on F6 names the RAM", SuperChip8K(), "GAME.BIN", "26F6",
         "GAME.BIN looks like 26F8 (F8SC, 8K), not 26F6."},
        {"2K on 4K", Filler(2 * K), "STAR.A26", "264K", "STAR.A26 looks like 262K (2K Game, 2K), not 264K."},
        {"a scheme without a type", Tigervision(), "MINER.BIN", "26F8",
         "MINER.BIN looks like 3F (Tigervision, 8K), not 26F8."},
        {"7800 on a 2600 type", Signed(32 * K), "DRIFT.BIN", "26F4",
         "DRIFT.BIN looks like 7832 (linear, 32K), not 26F4."},
        {"2600 on a 7800 type", Filler(16 * K), "GAME.A26", "78SG", "GAME.A26 looks like 26F6 (F6, 16K), not 78SG."},
        {"linear 16K on 48K", Signed(16 * K), "DRIFT.A78", "7848", "DRIFT.A78 looks like 7816 (linear, 16K), not 7848."},
        {"a 7800 scheme without a type", Signed(96 * K), "BIG.A78", "78SG", "BIG.A78 looks like supergame (7800, 96K), not 78SG."},
        {"named F8, 16K long", Filler(16 * K), "GAME.F8", "26F8", "GAME.F8 holds 16,384 bytes, more than 26F8 takes."},
        {"an odd size is a 4K image by size", Filler(5000), "ODD.BIN", "26F8", "ODD.BIN looks like 264K (4K Game, 5K), not 26F8."},
        {"and too big for it", Filler(5000), "ODD.BIN", "264K", "ODD.BIN holds 5,000 bytes, more than 264K takes."},
        {"Auto Detect is never contradicted", E0(), "GAME.BIN", "TEST", nullptr},
        {"nor the blank slot", E0(), "GAME.BIN", "    ", nullptr},
        {"nor what is no code", E0(), "GAME.BIN", "26XX", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto c = rom::contradiction(rom::identify(r.name, r.image), r.chosen);
        if (!r.sentence) {
            EXPECT_FALSE(c.has_value()) << c->sentence(r.name);
            continue;
        }
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->chosen, r.chosen);
        EXPECT_EQ(c->sentence(r.name), r.sentence);
    }
}

TEST(Contradiction, KindsAsTheScreenTellsThemApart) {
    EXPECT_EQ(rom::contradiction(rom::identify("a.bin", E0()), "26F8")->kind, rom::Contradiction::other_type);
    EXPECT_EQ(rom::contradiction(rom::identify("a.bin", Tigervision()), "26F8")->kind, rom::Contradiction::no_type);
    EXPECT_EQ(rom::contradiction(rom::identify("a.bin", Signed(32 * K)), "26F4")->kind,
              rom::Contradiction::other_console);
    EXPECT_EQ(rom::contradiction(rom::identify("a.F8", Filler(16 * K)), "26F8")->kind, rom::Contradiction::too_big);
}

// The longest question the screen can be asked fits its 80 columns.
TEST(Contradiction, TheQuestionFitsOneRow) {
    const char* codes[] = {"262K", "264K", "26P2", "26F8", "26E0", "26FA", "26F6", "26E7", "26F4", "26F0",
                           "7816", "7832", "7848", "78AB", "78AC", "78S4", "78SG", "78S9"};
    A78Fields souper;
    souper.cart_type = 0x1000;
    const Image images[] = {Filler(10495), E0(), Tigervision(), SuperChip8K(), Signed(144 * K), Signed(96 * K),
                            WithA78Header(Signed(128 * K), souper), Filler(32 * K), Filler(3 * 8448)};
    for (const Image& image : images) {
        rom::Verdict v = rom::identify("a.bin", image);
        for (const char* code : codes) {
            if (auto c = rom::contradiction(v, code)) {
                std::string question = c->sentence("PITFAL~1.A26") + " Send it anyway? (Y/N)";
                EXPECT_LE(question.size(), 80u) << question;
            }
        }
    }
}

TEST(Grid, Codes) {
    EXPECT_EQ(rom::type_label("26P2"), "Pitfall II");
    EXPECT_EQ(rom::type_label("26F8"), "F8 Bankswitch Game (Atari Standard 8K)");
    EXPECT_EQ(rom::type_label("78S9"), "Super Game 144K");
    EXPECT_EQ(rom::type_label("TEST"), "");
    EXPECT_EQ(rom::type_console("78AB"), rom::Console::atari7800);
    EXPECT_EQ(rom::type_console("26F0"), rom::Console::vcs2600);
    EXPECT_EQ(rom::type_console("    "), rom::Console::unknown);
    EXPECT_EQ(rom::type_capacity("26P2"), 10496u);
    EXPECT_EQ(rom::type_capacity("78S9"), 144 * K);
    EXPECT_EQ(rom::type_capacity("TEST"), 0u);
}

TEST(Grid, HeaderCodesInWords) {
    EXPECT_EQ(rom::controller_name(0), "none");
    EXPECT_EQ(rom::controller_name(1), "7800 joystick");
    EXPECT_EQ(rom::controller_name(11), "SNES2Atari");
    EXPECT_EQ(rom::controller_name(12), "Mega7800");
    EXPECT_EQ(rom::controller_name(13), "unknown (13)");
    EXPECT_EQ(rom::tv_name(0), "NTSC");
    EXPECT_EQ(rom::tv_name(1), "PAL");
    EXPECT_EQ(rom::save_name(0), "none");
    EXPECT_EQ(rom::save_name(3), "High Score Cartridge, SaveKey");
}

TEST(Grid, SizeText) {
    struct Row {
        std::size_t bytes;
        const char* text;
    };
    const Row rows[] = {{0, "0 bytes"}, {1, "1 byte"}, {512, "512 bytes"}, {1023, "1023 bytes"}, {1024, "1K"},
                        {10240, "10K"}, {10495, "10K"}, {147456, "144K"}};
    for (const Row& r : rows) EXPECT_EQ(rom::size_text(r.bytes), r.text) << r.bytes;
}

}  // namespace
