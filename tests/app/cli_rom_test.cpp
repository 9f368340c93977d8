// The command line and the ROM images it is given: tolvane info in lines and
// in JSON, and a send checked against the chosen type (refused, --force,
// --type auto), all on images built from the detector's rules.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/cli.h"
#include "app/cli_support.h"
#include "platform/dos/exec_fixture.h"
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

// A host name that is no UTF-8 still makes a JSON line, never an abort.
TEST_F(RomCommandLine, InfoJsonOfANameThatIsNoUtf8) {
    const std::string name = Put("bad\xff.bin", Filler(2 * K));
    const Outcome o = Cli({"--json", "info", name});
    EXPECT_EQ(o.status, 0);
    const nlohmann::json j = Json_Line(o.out);
    EXPECT_NE(j["path"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(RomCommandLine, InfoInLines) {
    const std::string drift = Put("drift.a78", Drift());
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    const Outcome o = Cli({"info", pitfall, drift});
    EXPECT_EQ(o.status, 0);
    const std::vector<std::string> lines = Lines(o.out);
    const std::vector<std::string> want_pitfall = {
        pitfall,
        "  size        10,495 bytes",
        "  md5         " + Json_Line(Cli({"--json", "info", pitfall}).out)["md5"].get<std::string>(),
        "  crc32       " + Json_Line(Cli({"--json", "info", pitfall}).out)["crc32"].get<std::string>(),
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
}

// Each file that can be read is told; one that cannot makes a line and status 1.
TEST_F(RomCommandLine, InfoOfFilesThatCannotBeRead) {
    const std::string good = Put("GOOD.BIN", Filler(4 * K));
    fs::create_directory(dir_ / "ROMS");
    struct Case {
        std::string file;
        std::string line;
    };
    const Case cases[] = {
        {At("NONE.BIN"), "tolvane: " + At("NONE.BIN") + ": no such file\n"},
        {At("ROMS"), "tolvane: " + At("ROMS") + ": is a directory\n"},
        {"/", "tolvane: /: on no drive\n"},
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

// A send whose type is a code checks the image; TEST and an agreeing image
// send as before; --force sends anyway; a dry run shows its line unchecked.
TEST_F(RomCommandLine, ASendThatContradictsItsTypeIsRefused) {
    const std::string record = Install_Tool();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string file;
        int status;
        bool runs;
        const char* err;
    };
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    const std::string miner = Put("MINER.BIN", Tigervision());
    const std::string drift = Put("drift.a78", Drift());
    const std::string big = Put("BIG.F8", Filler(16 * K));
    const Case cases[] = {
        {"another type", {"--type", "26F8"}, pitfall, 1, false,
         "tolvane: PITFAL~1.A26 looks like 26P2 (Pitfall II, 10K), not 26F8. Add --force to send it anyway.\n"},
        {"its own type", {"--type", "26P2"}, pitfall, 0, true, ""},
        {"Auto Detect is the tool's own", {"--type", "TEST"}, pitfall, 0, true, ""},
        {"the stored default is Auto Detect", {}, miner, 0, true, ""},
        {"a scheme no type takes", {"--type", "26F8"}, miner, 1, false,
         "tolvane: MINER.BIN looks like 3F (Tigervision, 8K), not 26F8. Add --force to send it anyway.\n"},
        {"a 7800 image on a 2600 type", {"--type", "26F4"}, drift, 1, false,
         "tolvane: drift.a78 looks like 78SG (SuperGame, 128K), not 26F4. Add --force to send it anyway.\n"},
        {"more bytes than the type holds", {"--type", "26F8"}, big, 1, false,
         "tolvane: BIG.F8 holds 16,384 bytes, more than 26F8 takes. Add --force to send it anyway.\n"},
        {"--force sends anyway", {"--type", "26F8", "--force"}, pitfall, 0, true, ""},
        {"a dry run is not checked", {"--type", "26F8", "--dry-run"}, pitfall, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(record, ignored);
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

// --type auto sends with the detected type as the selection; an image of no
// type is one line and status 1, and a dump has nothing to detect from.
TEST_F(RomCommandLine, TypeAutoTakesTheDetectedType) {
    const std::string record = Install_Tool();
    const std::string pitfall = Put("Pitfall II.a26", Pitfall());
    const std::string miner = Put("MINER.BIN", Tigervision());
    const std::string odd = Put("ODD.BIN", Text_Lines());
    Outcome o = Cli({"--type", "auto", "send", pitfall});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(fs::exists(record));

    struct Case {
        std::string file;
        const char* err;
    };
    const Case cases[] = {
        {miner, "tolvane: MINER.BIN looks like 3F (Tigervision, 8K), which no type of the Cart field takes.\n"},
        {odd, "tolvane: ODD.BIN: its type cannot be told: it is text in lines.\n"},
    };
    for (const Case& c : cases) {
        for (bool dry : {false, true}) {
            SCOPED_TRACE(c.file + (dry ? " dry" : ""));
            std::error_code ignored;
            fs::remove(record, ignored);
            std::vector<std::string> args = {"--type=AUTO", "send", c.file};
            if (dry) args.insert(args.begin(), "--dry-run");
            o = Cli(args);
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, c.err);
            EXPECT_EQ(o.out, "");
            EXPECT_FALSE(fs::exists(record));
        }
    }
    o = Cli({"--type", "auto", "dump", At("NEW.BIN")});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "tolvane: --type auto: a dump has no image to tell the type from");
    // The last --type given wins, as with every option.
    o = Cli({"--type", "auto", "--type", "26F8", "send", pitfall});
    EXPECT_EQ(o.status, 1);
}

// Dev OS keeps its exclusions whichever way the type was chosen.
TEST_F(RomCommandLine, TypeAutoUnderDevOsKeepsItsExclusions) {
    Install_Tool();
    A78Fields absolute;
    absolute.cart_type = 0x0200;
    Image data = Filler(64 * K);
    const std::string file = Put("ABS.A78", WithA78Header(Signed7800(data), absolute));
    const Outcome o = Cli({"--dev-os", "--type", "auto", "send", file});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "tolvane: 78AB: detected, but not available while Dev OS is on\n");
}

}  // namespace
