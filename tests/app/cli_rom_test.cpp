// The command line and the ROM images it is given: tolvane info in lines and
// in JSON, and a send checked against the chosen type (refused, --force,
// --type auto), all on images built from the detector's rules.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/cli.h"
#include "app/cli_support.h"
#include "dialogs/known_images.h"
#include "platform/dos/exec_fixture.h"
#include "rom/cart_types.h"
#include "rom/rom.h"
#include "support/rom_images.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace rom_images;

using Outcome = app_test::CliOutcome;

class RomCommandLine : public app_test::Front {
protected:
    void TearDown() override {
        ::unsetenv("FIXTURE_TOOL_LOG");
        app_test::Front::TearDown();
    }
    Outcome Cli(std::vector<std::string> args) { return app_test::Run_Cli(std::move(args)); }
    std::string At(const std::string& relative) const { return (dir_ / relative).string(); }
    std::string Put(const std::string& relative, const Image& image) {
        Write_File(dir_ / relative, image);
        return At(relative);
    }
    // The fixture tool as 7800CTRL.EXE, writing what it was given to `record`.
    std::string Install_Tool() {
        const fs::path target = dir_ / "7800CTRL.EXE";
        fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", target, fs::copy_options::overwrite_existing);
        ::chmod(target.c_str(), 0755);
        const std::string record = (logs_.path / "record.txt").string();
        ::setenv("FIXTURE_TOOL_LOG", record.c_str(), 1);
        return record;
    }
    TempDir logs_{"cli-rom-logs"};
};

Image Pitfall() { return Filler(10495); }
Image SuperChip8K() {
    Image image = Filler(8 * K);
    return WithSuperChip(image);
}
Image Tigervision() {
    Image image = Filler(8 * K);
    Plant(image, 100, {0x85, 0x3F});
    return Plant(image, 200, {0x85, 0x3F});
}
Image Drift() {
    A78Fields f;
    f.version = 3;
    f.title = "Star Drift";
    f.cart_type = 0x0042;  // SuperGame, POKEY at $450
    f.controllers[1] = 3;
    f.tv = 1;
    f.save = 1;
    Image data = Filler(128 * K);
    return WithA78Header(Signed7800(data), f);
}

Image Text_Lines() {
    const std::string text = "Notes on the river level\n\tscroll speed 2\nlives: 3\n";
    return Image(text.begin(), text.end());
}

nlohmann::json Json_Line(const std::string& line) { return nlohmann::json::parse(line); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(RomCommandLine, InfoInJsonOneObjectPerFile) {
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    const std::string sc = Put("SC.BIN", SuperChip8K());
    const std::string miner = Put("MINER.BIN", Tigervision());
    const std::string drift = Put("drift.a78", Drift());
    const std::string odd = Put("ODD.BIN", Filler(5000));
    const std::string notes = Put("NOTES.BIN", Text_Lines());
    const Outcome o = Cli({"info", "--json", pitfall, sc, miner, drift, odd, notes});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 6u) << o.out;

    const nlohmann::json p = Json_Line(lines[0]);
    EXPECT_EQ(p["path"], pitfall);
    EXPECT_EQ(p["size"], 10495);
    EXPECT_EQ(p["console"], "2600");
    EXPECT_EQ(p["scheme"], "DPC");
    EXPECT_EQ(p["type"], "26P2");
    EXPECT_EQ(p["superchip"], false);
    EXPECT_TRUE(p["header"].is_null());
    EXPECT_TRUE(p["signed"].is_null());
    EXPECT_TRUE(p["signature"].is_null());
    // Pitfall II's scheme is told by its size alone, and said to be.
    EXPECT_EQ(p["source"], "size");
    EXPECT_EQ(p["decided_by_size"], true);
    EXPECT_EQ(p["rom"], true);
    EXPECT_TRUE(p["not_rom"].is_null());
    EXPECT_EQ(p["warnings"], nlohmann::json::array());
    EXPECT_EQ(p["md5"].get<std::string>().size(), 32u);
    EXPECT_EQ(p["crc32"].get<std::string>().size(), 8u);

    const nlohmann::json s = Json_Line(lines[1]);
    EXPECT_EQ(s["scheme"], "F8SC");
    EXPECT_EQ(s["type"], "26F8");
    EXPECT_EQ(s["superchip"], true);
    EXPECT_EQ(s["decided_by_size"], false);

    const nlohmann::json m = Json_Line(lines[2]);
    EXPECT_EQ(m["scheme"], "3F");
    EXPECT_TRUE(m["type"].is_null());
    EXPECT_EQ(m["warnings"].size(), 1u);

    const nlohmann::json d = Json_Line(lines[3]);
    EXPECT_EQ(d["console"], "7800");
    EXPECT_EQ(d["scheme"], "supergame");
    EXPECT_EQ(d["type"], "78SG");
    // A signature present is never called verified.
    EXPECT_TRUE(d["signed"].is_null());
    EXPECT_EQ(d["signature"], "present, not verified");
    EXPECT_EQ(d["source"], "header");
    EXPECT_EQ(d["size"], 128 * K + 128);
    const nlohmann::json h = d["header"];
    EXPECT_EQ(h["version"], 3);
    EXPECT_EQ(h["title"], "Star Drift");
    EXPECT_EQ(h["rom_size"], 128 * K);
    EXPECT_EQ(h["mapper"], "supergame");
    EXPECT_EQ(h["bankset"], false);
    EXPECT_EQ(h["pokey"], "$450");
    EXPECT_EQ(h["tv"], "PAL");
    EXPECT_EQ(h["controllers"], (nlohmann::json{"7800 joystick", "paddle"}));
    EXPECT_EQ(h["save"], "High Score Cartridge");
    EXPECT_EQ(h["flags"], nlohmann::json::array());

    // An odd size is a 4K image, as far as its size tells.
    const nlohmann::json u = Json_Line(lines[4]);
    EXPECT_EQ(u["scheme"], "4K");
    EXPECT_EQ(u["type"], "264K");
    EXPECT_EQ(u["decided_by_size"], true);

    const nlohmann::json t = Json_Line(lines[5]);
    EXPECT_EQ(t["rom"], false);
    EXPECT_EQ(t["not_rom"], "it is text in lines");
    EXPECT_TRUE(t["console"].is_null());
    EXPECT_TRUE(t["scheme"].is_null());
    EXPECT_TRUE(t["type"].is_null());
}

// The digests are those of the whole file, as md5sum and crc32 print them.
TEST_F(RomCommandLine, InfoDigestsAreTheFieldsOwn) {
    const std::string abc = Put("ABC.BIN", {'a', 'b', 'c'});
    const std::string empty = Put("EMPTY.BIN", {});
    const Outcome o = Cli({"--json", "info", abc, empty});
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json_Line(lines[0])["md5"], "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Json_Line(lines[0])["crc32"], "352441c2");
    EXPECT_EQ(Json_Line(lines[1])["md5"], "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Json_Line(lines[1])["crc32"], "00000000");
    EXPECT_EQ(Json_Line(lines[1])["size"], 0);
}

// A host name that is no UTF-8 still makes a JSON line, never an abort, and
// the line gives the name back byte for byte: "path_bytes" holds its bytes in
// hexadecimal whenever "path" had to show one as U+FFFD.
TEST_F(RomCommandLine, InfoJsonKeepsANameThatIsNoUtf8) {
    auto from_hex = [](const std::string& hex) {
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    struct Case {
        const char* name;
        const char* shown;  // the end of "path"
        bool has_bytes;
    };
    const Case cases[] = {
        {"bad\xff.bin", "bad\xEF\xBF\xBD.bin", true},
        {"latin-1 caf\xe9.bin", "caf\xEF\xBF\xBD.bin", true},
        {"cut \xC3", "cut \xEF\xBF\xBD", true},
        {"lone \x9B.bin", "lone \xEF\xBF\xBD.bin", true},
        {"caf\xC3\xA9 \xE2\x98\x83.bin", "caf\xC3\xA9 \xE2\x98\x83.bin", false},  // é and a snowman
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Put(c.name, Filler(2 * K));
        const Outcome o = Cli({"--json", "info", name});
        EXPECT_EQ(o.status, 0);
        const nlohmann::json j = Json_Line(o.out);
        const std::string path = j["path"].get<std::string>();
        const std::string shown = c.shown;
        EXPECT_EQ(path.substr(path.size() - std::min(path.size(), shown.size())), shown);
        EXPECT_EQ(j.contains("path_bytes"), c.has_bytes);
        const std::string back = c.has_bytes ? from_hex(j["path_bytes"].get<std::string>()) : path;
        EXPECT_EQ(back, name);
        EXPECT_TRUE(fs::exists(back)) << "the name opens again";
    }
}

// A title and a name come from outside: their C1 bytes, raw or in UTF-8, are
// shown like the C0 ones, so that none reaches the terminal as a control.
TEST_F(RomCommandLine, InfoShowsTheControlBytesOfTitlesAndNames) {
    A78Fields f;
    f.title = "csi\x9B" "2J nel\xC2\x85 bell\x07";
    Image data = Filler(32 * K);
    const std::string file = Put("t\x9B.a78", WithA78Header(Signed7800(data), f));
    const Outcome o = Cli({"info", file});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], file.substr(0, file.size() - 5) + "\\x9B.a78");
    EXPECT_NE(o.out.find("  title       csi\\x9B2J nel\\xC2\\x85 bell\\x07\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find('\x9B'), std::string::npos);

    // A bidi override turns the name around on a terminal: "\u202Enib.exe" would read "exe.bin".
    const std::string turned = Put("\xE2\x80\xAE" "nib.exe", Filler(2 * K));
    const Outcome shown = Cli({"info", turned});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(Lines(shown.out).at(0), turned.substr(0, turned.size() - 10) + "\\xE2\\x80\\xAEnib.exe");
}

TEST_F(RomCommandLine, InfoInLines) {
    const std::string drift = Put("drift.a78", Drift());
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    const std::string md5 = Json_Line(Cli({"--json", "info", pitfall}).out)["md5"].get<std::string>();
    // The reference's database knows one of them.
    Known_Images_Take(("Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_Type\n" + md5 +
                       "|Pitfall II - Lost Caverns (1984)|Activision|AUTO\n").c_str(), "");
    const Outcome o = Cli({"info", pitfall, drift});
    EXPECT_EQ(o.status, 0);
    const std::vector<std::string> lines = Lines(o.out);
    const std::vector<std::string> want_pitfall = {
        pitfall,
        "  size        10,495 bytes",
        "  md5         " + md5,
        "  crc32       " + Json_Line(Cli({"--json", "info", pitfall}).out)["crc32"].get<std::string>(),
        "  known as    Pitfall II - Lost Caverns (1984)",
        "  maker       Activision",
        "  console     2600",
        "  scheme      DPC",
        "  type        26P2 Pitfall II",
        "  decided by  size",
        "",
        drift,
    };
    ASSERT_GE(lines.size(), want_pitfall.size());
    for (size_t i = 0; i < want_pitfall.size(); ++i) EXPECT_EQ(lines[i], want_pitfall[i]) << i;
    const std::string rest = o.out.substr(o.out.find(drift));
    for (const char* piece : {"  console     7800\n", "  scheme      supergame\n", "  type        78SG Super Game 128K\n",
                              "  decided by  header\n", "  header      version 3, 131,072 bytes\n",
                              "  title       Star Drift\n", "  mapper      supergame\n", "  pokey       $450\n",
                              "  tv          PAL\n", "  controllers 7800 joystick, paddle\n",
                              "  save        High Score Cartridge\n", "  signature   present, not verified\n"}) {
        EXPECT_NE(rest.find(piece), std::string::npos) << piece << rest;
    }
    // Known to a database or not, an image it does not hold says nothing of it.
    EXPECT_EQ(rest.find("known as"), std::string::npos) << rest;
    EXPECT_EQ(rest.find("database"), std::string::npos) << rest;
    // Without one, each file says that there is none, and why.
    Known_Images_Take(nullptr, "stella was not found");
    EXPECT_NE(Cli({"info", drift}).out.find("  database    none was found: stella was not found\n"), std::string::npos);
    // One byte is a byte.
    EXPECT_NE(Cli({"info", Put("one.bin", {0xEA})}).out.find("  size        1 byte\n"), std::string::npos);
}

// A bankset image without a header is named one: its CPU half, signed, and
// Maria's after it.
TEST_F(RomCommandLine, InfoNamesAHeaderlessBanksetImage) {
    Image image = Filler(64 * K);
    image[32 * K - 8] = 0xFF;
    image[32 * K - 7] = 0xF7;
    const Outcome o = Cli({"info", Put("BANKSET.BIN", image)});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("  console     7800\n  scheme      linear (bankset)\n  type        none\n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("  signature   present, not verified\n"), std::string::npos) << o.out;
}

// What the database knows of an image is in its JSON line, null where it
// knows nothing; the scheme it names is the image's.
TEST_F(RomCommandLine, InfoInJsonNamesTheImageAsTheDatabaseDoes) {
    const std::string two = Put("TWO.BIN", Filler(32 * K));
    const std::string plain = Put("PLAIN.BIN", Filler(16 * K));
    const std::string md5 = Json_Line(Cli({"--json", "info", two}).out)["md5"].get<std::string>();
    Known_Images_Take(("Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_Type\n" + md5 + "|2 Games in 1 (Unknown)||2IN1\n").c_str(),
                      "");
    const std::vector<std::string> lines = Lines(Cli({"--json", "info", two, plain}).out);
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json known = Json_Line(lines[0]);
    EXPECT_EQ(known["title"], "2 Games in 1 (Unknown)");
    EXPECT_TRUE(known["maker"].is_null());
    EXPECT_EQ(known["scheme"], "2IN1");
    EXPECT_TRUE(known["type"].is_null()) << "no type stands for a multicart";
    EXPECT_EQ(known["source"], "database");
    EXPECT_EQ(known["decided_by_size"], false);
    const nlohmann::json unknown = Json_Line(lines[1]);
    EXPECT_TRUE(unknown["title"].is_null());
    EXPECT_TRUE(unknown["maker"].is_null());
    EXPECT_EQ(unknown["scheme"], "F6");
}

// Every file that can be read has its row, in the order named, whatever its
// size; a name that cannot be read has a line on standard error and makes
// the status 1, and the rows of the others stand.
TEST_F(RomCommandLine, InfoOfFilesThatCannotBeRead) {
    const std::string good = Put("GOOD.BIN", Filler(4 * K));
    fs::create_directory(dir_ / "ROMS");
    ::mkfifo(At("PIPE.BIN").c_str(), 0644);
    struct Case {
        std::string file;
        std::string line;
    };
    const Case cases[] = {
        {At("NONE.BIN"), "tolvane: " + At("NONE.BIN") + ": no such file\n"},
        {At("ROMS"), "tolvane: " + At("ROMS") + ": is a directory\n"},
        {"/", "tolvane: /: is a directory\n"},
        {At("PIPE.BIN"), "tolvane: " + At("PIPE.BIN") + ": is a FIFO, not a file\n"},
        {"/dev/zero", "tolvane: /dev/zero: is a character device, not a file\n"},
    };
    for (const Case& c : cases) {
        for (const char* json : {"", "--json"}) {
            SCOPED_TRACE(c.file + json);
            std::vector<std::string> args = {"info", c.file, good};
            if (*json) args.push_back(json);
            const Outcome o = Cli(args);
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, c.line);
            EXPECT_NE(o.out.find(*json ? "\"type\":\"264K\"" : "  type        264K 4K Game"), std::string::npos) << o.out;
        }
    }
    EXPECT_EQ(Cli({"info"}).status, 2);
}

// A file too large to read whole has its row, by its size and its first 8K:
// a movie cartridge of any size by its mark, anything else no ROM image.
// A sparse file of gigabytes is not read through.
TEST_F(RomCommandLine, InfoOfFilesTooLargeToReadWhole) {
    const std::string good = Put("GOOD.BIN", Filler(4 * K));
    std::error_code failed;
    fs::resize_file(Put("HUGE.BIN", {}), 5ull * 1024 * 1024 * 1024, failed);
    ASSERT_FALSE(failed) << failed.message();
    Image movie = Filler(8 * K);
    Plant(movie, 0, {'M', 'V', 'C', 0});
    fs::resize_file(Put("MOVIE.BIN", movie), 40 * 1024 * K, failed);
    ASSERT_FALSE(failed) << failed.message();
    fs::resize_file(Put("JUST.BIN", {}), 1024 * K + 129, failed);
    const Outcome o = Cli({"--json", "info", At("HUGE.BIN"), good, At("MOVIE.BIN"), At("JUST.BIN")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 4u) << o.out;
    const nlohmann::json huge = Json_Line(lines[0]);
    EXPECT_EQ(huge["path"], At("HUGE.BIN"));
    EXPECT_EQ(huge["size"], 5ull * 1024 * 1024 * 1024) << "the host's size, past what a DOS size holds";
    EXPECT_EQ(huge["rom"], false);
    EXPECT_TRUE(huge["md5"].is_null()) << "not read through";
    EXPECT_EQ(Json_Line(lines[1])["path"], good);
    const nlohmann::json m = Json_Line(lines[2]);
    EXPECT_EQ(m["scheme"], "MVC");
    EXPECT_EQ(m["console"], "2600");
    EXPECT_EQ(m["size"], 40 * 1024 * K);
    EXPECT_EQ(m["rom"], true);
    EXPECT_EQ(Json_Line(lines[3])["not_rom"], "its 1,048,705 bytes are more than any scheme takes");
    const Outcome text = Cli({"info", At("MOVIE.BIN")});
    EXPECT_NE(text.out.find("  scheme      MVC\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("md5"), std::string::npos) << text.out;
}

// A TOLVANE.CFG with the type `code` selected and every other setting at its default.
app_test::Bytes Stored_Type(const char* code) {
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 10; ++row) {
            const rom::CartType* type = rom::cart_type_at(col, row);
            if (type == nullptr || std::string(type->code) != code) continue;
            app_test::Bytes b = {static_cast<BYTE>(col), static_cast<BYTE>(row), 1, 0, 0, 1, 0, 0};
            for (const std::string text : {"00", "F000", "C:\\*.*"}) {
                b.insert(b.end(), text.begin(), text.end());
                b.push_back(0x0D);
            }
            b.push_back(1);
            return b;
        }
    }
    ADD_FAILURE() << "no type " << code;
    return {};
}

// A send checks the image, never the type stored: an image the cartridge may
// not run is refused with one line and status 1 in the rom library's words,
// --force sends it anyway, and a dry run shows its line unchecked.
TEST_F(RomCommandLine, ASendOfAnImageTheCartridgeMayNotRunIsRefused) {
    const std::string record = Install_Tool();
    struct Case {
        const char* name;
        const char* stored;  // the type TOLVANE.CFG selects
        std::vector<std::string> options;
        std::string file;
        int status;
        bool runs;
        std::string err;
    };
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    const std::string miner = Put("MINER.BIN", Tigervision());
    const std::string drift = Put("drift.a78", Drift());
    const std::string four = Put("FOUR.BIN", Filler(4 * K));
    const std::string huge = Put("HUGE.BIN", Filler(1024 * K + 129));
    // Files too large to read whole, told by their first 8K: a movie
    // cartridge, and 8K that are a game of their own.
    std::error_code failed;
    Image head = Filler(8 * K);
    Plant(head, 0, {'M', 'V', 'C', 0});
    const std::string movie = Put("MOVIE.BIN", head);
    fs::resize_file(movie, 40 * 1024 * K, failed);
    Plant(head, 0, {0, 0, 0, 0});
    Plant(head, 100, {'M', 'V', 'C', 0});
    const std::string game = Put("GAME8K.BIN", head);
    fs::resize_file(game, 40 * 1024 * K, failed);
    ASSERT_FALSE(failed) << failed.message();
    // Extensions of four letters, which the DOS names (8.3) cut short: the
    // host's name says what the image is, as on the screen and for info.
    const std::string plus = Put("stars.dpcp", Pitfall());
    const std::string named_f8 = Put("miner.f8sc", Tigervision());
    const std::optional<std::string> concern = rom::send_concern(rom::identify("MINER.BIN", Tigervision()), "MINER.BIN");
    ASSERT_TRUE(concern.has_value()) << "a 3F image is one no type stands for";
    const std::optional<std::string> plus_concern = rom::send_concern(rom::identify("stars.dpcp", Pitfall()), "STARS~1.DPC");
    ASSERT_TRUE(plus_concern.has_value()) << "no type stands for DPC+";
    const Case cases[] = {
        {"a type the image is not", "26F8", {}, pitfall, 0, true, ""},
        {"a 4K image after an F8 dump", "26F8", {}, four, 0, true, ""},
        {"a 7800 image on a 2600 type", "26F4", {}, drift, 0, true, ""},
        {"Auto Detect", "TEST", {}, pitfall, 0, true, ""},
        {"a scheme no type stands for", "TEST", {}, miner, 1, false,
         "tolvane: " + *concern + " Add --force to send it anyway.\n"},
        {"more bytes than any image", "TEST", {}, huge, 1, false,
         "tolvane: HUGE.BIN: 1,048,705 bytes, more than any ROM image. Add --force to send it anyway.\n"},
        {"a movie cartridge too large to read whole", "TEST", {}, movie, 1, false,
         "tolvane: MOVIE.BIN is a movie cartridge of 40960K, which no cartridge holds. Add --force to send it anyway.\n"},
        {"a game in the first 8K of a file too large for any", "TEST", {}, game, 1, false,
         "tolvane: GAME8K.BIN: 41,943,040 bytes, more than any ROM image. Add --force to send it anyway.\n"},
        {"a four-letter extension that no type stands for", "TEST", {}, plus, 1, false,
         "tolvane: " + *plus_concern + " Add --force to send it anyway.\n"},
        {"a four-letter extension that a type stands for", "TEST", {}, named_f8, 0, true, ""},
        {"--force sends anyway", "TEST", {"--force"}, miner, 0, true, ""},
        {"a dry run is not checked", "TEST", {"--dry-run"}, miner, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(record, ignored);
        Write_File(cfg(), Stored_Type(c.stored));
        std::vector<std::string> args = c.options;
        args.push_back("send");
        args.push_back(c.file);
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(fs::exists(record), c.runs) << "the tool runs only for a send that goes";
        if (c.runs) {
            EXPECT_EQ(exec_fixture::read_record(record).values.at("tolvane_file"), c.file);
        }
    }
}

// --type auto is the grid's Auto Detect (2600/7800): TEST, in a dump's tail
// too, and under Dev OS, which leaves it available.
TEST_F(RomCommandLine, TypeAutoNamesAutoDetect) {
    const std::string record = Install_Tool();
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::string dump = At("NEW.BIN"), shown = "C:\\NEW.BIN";
    const Case cases[] = {
        {{"--type", "auto", "--dry-run", "dump", dump}, "7800CTRL.EXE -f -tTEST " + shown + "\n"},
        // The last --type given wins, as with every option.
        {{"--type", "auto", "--type", "26F8", "--dry-run", "dump", dump}, "7800CTRL.EXE -f -t26F8 " + shown + "\n"},
        {{"--type", "26F8", "--type", "auto", "--dry-run", "dump", dump}, "7800CTRL.EXE -f -tTEST " + shown + "\n"},
        {{"--type=AUTO", "--dry-run", "--dev-os", "dump", dump}, "7800CTRL.EXE -tTEST " + shown + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const Outcome o = Cli(c.args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
    }
    // A send names no type: it takes no --type.
    const Outcome sent = Cli({"--type", "auto", "send", pitfall});
    EXPECT_EQ(sent.status, 2);
    EXPECT_EQ(sent.err, "tolvane: --type is not an option of send\nTry 'tolvane --help'.\n");
    EXPECT_FALSE(fs::exists(record));
    const Outcome settings = Cli({"--type", "auto", "settings"});
    EXPECT_NE(settings.out.find("TEST  Auto Detect (2600/7800)"), std::string::npos) << settings.out;
}

}  // namespace
