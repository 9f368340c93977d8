// The reference's database of known images as its listing gives it, and what
// it decides in a verdict: the scheme it names wins over the bytes and the
// name; where it names none, the bytes decide and the image keeps its name.
#include <gtest/gtest.h>

#include <string>

#include "rom/known_images.h"
#include "rom/rom.h"
#include "support/rom_images.h"

namespace {

using namespace rom_images;
using rom::Scheme;

const char kPitfall[] = "0123456789abcdef0123456789abcdef";
const char kTwoInOne[] = "fedcba9876543210fedcba9876543210";
const char kOddScheme[] = "00000000000000000000000000000001";

// As the emulator prints it: its own warnings first, then the heading.
const std::string kListing = std::string(
    "WARNING: Couldn't open SDL audio device! \n"
    "         ALSA: Couldn't open audio device\n"
    "\n"
    "Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_ModelNo|Cart_Note|Cart_Rarity|Cart_Sound|Cart_StartBank|Cart_Type|"
    "Cart_Highscore\n") +
    kPitfall + "|Pitfall! (1982) (Activision)|Activision|AX-018||Common|MONO|AUTO|AUTO|\n" +
    kTwoInOne + "|2 Games in 1 (Unknown)||||||AUTO|2IN1|\n" +
    kOddScheme + "|Odd|Someone|||||AUTO|NO-SUCH|\r\n" +
    "ABCDEF0123456789ABCDEF0123456789|Upper case is no md5 of the listing|||||||F8|\n" +
    "not a line of the table\n";

TEST(KnownImages, TheListingByItsHeading) {
    const rom::KnownImages known = rom::KnownImages::parse(kListing);
    EXPECT_EQ(known.size(), 3u);
    const rom::KnownImage* pitfall = known.find(kPitfall);
    ASSERT_NE(pitfall, nullptr);
    EXPECT_EQ(pitfall->name, "Pitfall! (1982) (Activision)");
    EXPECT_EQ(pitfall->maker, "Activision");
    EXPECT_EQ(pitfall->scheme, Scheme::none) << "AUTO: the bytes decide";
    ASSERT_NE(known.find(kTwoInOne), nullptr);
    EXPECT_EQ(known.find(kTwoInOne)->scheme, Scheme::_2IN1);
    EXPECT_EQ(known.find(kTwoInOne)->maker, "");
    ASSERT_NE(known.find(kOddScheme), nullptr);
    EXPECT_EQ(known.find(kOddScheme)->scheme, Scheme::none) << "a scheme no row has is left to the bytes";
    EXPECT_EQ(known.find(kOddScheme)->maker, "Someone") << "a line that ends CR LF";
    EXPECT_EQ(known.find("ABCDEF0123456789ABCDEF0123456789"), nullptr);
    EXPECT_EQ(known.find(""), nullptr);

    // The fields are found by their names, wherever they stand.
    const rom::KnownImages moved = rom::KnownImages::parse(
        std::string("Cart_Type|Cart_Manufacturer|Cart_MD5|Cart_Name\nCM|Spectravideo|") + kPitfall + "|CompuMate\n");
    ASSERT_NE(moved.find(kPitfall), nullptr);
    EXPECT_EQ(moved.find(kPitfall)->scheme, Scheme::CM);
    EXPECT_EQ(moved.find(kPitfall)->name, "CompuMate");

    EXPECT_TRUE(rom::KnownImages::is_listing(kListing));
    EXPECT_TRUE(rom::KnownImages::is_listing("Cart_Name|Cart_MD5\r\n"));
    for (const char* nothing : {"", "Cart_Name|Cart_Type\nx|F8\n", "stella: unknown option -listrominfo\n",
                                "Cart_MD5s|Cart_Name\n", "no Cart_MD5 here\n"}) {
        EXPECT_EQ(rom::KnownImages::parse(nothing).size(), 0u) << nothing;
        EXPECT_FALSE(rom::KnownImages::is_listing(nothing)) << nothing;
    }
}

TEST(KnownImages, TheSchemeTheDatabaseNamesWins) {
    rom::KnownImage multicart{"2 Games in 1", "", Scheme::_2IN1};
    rom::KnownImage known_auto{"Pitfall!", "Activision", Scheme::none};
    Image f4 = Filler(32 * K);
    struct Row {
        const char* what;
        const char* name;
        const rom::KnownImage* known;
        const char* scheme;
        const char* type;
        rom::Source source;
        const char* title;
    };
    const Row rows[] = {
        {"over a guess by size", "game.bin", &multicart, "2IN1", "", rom::Source::database, "2 Games in 1"},
        {"over the extension", "game.F4", &multicart, "2IN1", "", rom::Source::database, "2 Games in 1"},
        {"where it names none, the bytes", "game.bin", &known_auto, "F4", "26F4", rom::Source::size, "Pitfall!"},
        {"an unknown image", "game.bin", nullptr, "F4", "26F4", rom::Source::size, ""},
        {"a name of another kind of file still says so", "notes.txt", &multicart, "", "", rom::Source::file_name, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const rom::Verdict v = rom::identify(r.name, f4, r.known);
        EXPECT_EQ(v.scheme, r.scheme);
        EXPECT_EQ(v.type, r.type);
        EXPECT_EQ(v.source, r.source);
        EXPECT_EQ(v.title, r.title);
        EXPECT_EQ(v.maker, r.known && *r.title ? r.known->maker : "");
    }
    // A scheme no type stands for is asked about before a send, as ever.
    const rom::Verdict v = rom::identify("game.bin", f4, &multicart);
    EXPECT_EQ(rom::send_concern(v, "GAME.BIN"),
              "GAME.BIN looks like 2IN1 (multicart, 32K), which no type of the Cart field stands for.");
    EXPECT_EQ(rom::source_name(v.source), "database");
    // An A78 image is the header's, whatever a database of 2600 images says.
    Image data = Filler(32 * K);
    const rom::Verdict a78 = rom::identify("game.a78", WithA78Header(Signed7800(data), A78Fields{}), &multicart);
    EXPECT_EQ(a78.scheme, "linear");
    EXPECT_EQ(a78.title, "");
}

}  // namespace
