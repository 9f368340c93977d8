// What the virtual cartridge does with a well-formed tail: where it finds the
// file, what a send keeps and a dump gives back, what it refuses, what it
// prints, and that it writes nothing but the cartridge and the dump.
#include <gtest/gtest.h>

#include <set>

#include "app/settings.h"
#include "rom/cart_types.h"
#include "cart/cart_run.h"
#include "cartridge.h"
#include "platform/dos/dos.h"
#include "support/temp_dir.h"

namespace {

using namespace cart_test;

constexpr size_t K = 1024;

class CartridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(c.path.empty());
        fs::create_directories(c.path / "ROMS");
        env = {{"TOLVANE_DRIVES", "C=" + c.path.string()}};
    }
    ToolRun tool(const std::string& tail) { return run({tail}, c.path, env); }
    // A ROM of `size` bytes sent as C:\ROMS\ROM.BIN.
    ToolRun send(size_t size, unsigned seed = 7) {
        write_all(c.path / "ROMS" / "ROM.BIN", pattern(size, seed));
        return tool("-f -tSEND C:\\ROMS\\ROM.BIN");
    }
    std::string cartridge() { return read_all(c.path / "CARTRIDGE.BIN"); }

    TempDir c{"cart"};
    Env env;
};

// The size of a dump of each type of the grid.
TEST_F(CartridgeTest, EveryTypeOfTheGridDumpsInItsSizeAndTestInTheSizeSent) {
    std::set<std::string> grid;
    for (int i = 0; BankModeOp[i] != nullptr; ++i) {
        if (std::string(BankModeOp[i]) != "    ") grid.insert(BankModeOp[i]);
    }
    ASSERT_EQ(grid.size(), 19u);
    ASSERT_EQ(send(20000).status, 0);
    const std::string sent = pattern(20000, 7);
    // The sizes are the table's, which the manual page's test holds to the manual.
    for (const rom::CartType& type : rom::cart_types()) {
        if (type.dump_size == 0) continue;  // TEST, below
        const std::string code = type.code;
        const size_t size = type.dump_size;
        SCOPED_TRACE(code);
        EXPECT_EQ(grid.erase(code), 1u);
        const ToolRun r = tool(std::string("-t") + code + " C:\\DUMP.BIN");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string dump = read_all(c.path / "DUMP.BIN");
        ASSERT_EQ(dump.size(), size);
        // A larger type reads erased flash past what was sent.
        const size_t common = std::min(size, sent.size());
        EXPECT_EQ(dump.substr(0, common), sent.substr(0, common));
        EXPECT_EQ(dump.substr(common), std::string(size - common, '\xFF'));
    }
    EXPECT_EQ(grid, std::set<std::string>{"TEST"});
    ASSERT_EQ(tool("-tTEST C:\\DUMP.BIN").status, 0);
    EXPECT_EQ(read_all(c.path / "DUMP.BIN"), sent);
}

TEST_F(CartridgeTest, ABankDumpStartsAtTheBankAndTheAddressInItsWindow) {
    ASSERT_EQ(send(16 * K).status, 0);
    const std::string sent = pattern(16 * K, 7);
    struct Case {
        const char* tail;
        size_t start;
    };
    const Case cases[] = {
        {"-n00 -wF000 -t264K C:\\DUMP.BIN", 0},
        {"-n01 -wF000 -t264K C:\\DUMP.BIN", 4096},
        {"-n01 -wF800 -t264K C:\\DUMP.BIN", 6144},
        {"-n02 -w1000 -t262K C:\\DUMP.BIN", 8192},
        {"-n03 -wFFFF -t262K C:\\DUMP.BIN", 16383},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tail);
        ASSERT_EQ(tool(k.tail).status, 0);
        const std::string dump = read_all(c.path / "DUMP.BIN");
        const std::string expected = sent.substr(k.start, dump.size());
        EXPECT_EQ(dump.substr(0, expected.size()), expected);
        EXPECT_EQ(dump.substr(expected.size()), std::string(dump.size() - expected.size(), '\xFF'));
    }
    EXPECT_EQ(read_all(c.path / "CARTRIDGE.BIN"), sent);
}

TEST_F(CartridgeTest, RefusedTransfersSayWhyWithStatusOneAndLeaveEverythingAsItWas) {
    ASSERT_EQ(send(4 * K).status, 0);
    fs::create_directories(c.path / "ROMS" / "FOLDER");
    write_all(c.path / "ROMS" / "EMPTY.BIN", "");
    write_all(c.path / "ROMS" / "HUGE.BIN", std::string(144 * K + 1, 'x'));
    struct Case {
        const char* tail;
        const char* says;
    };
    const Case cases[] = {
        {"-tSEND C:\\ROMS\\EMPTY.BIN", "is empty"},
        {"-tSEND C:\\ROMS\\HUGE.BIN", "larger than the largest cartridge"},
        {"-tSEND C:\\ROMS\\MISSING.BIN", "no such file"},
        {"-tSEND C:\\NOWHERE\\ROM.BIN", "no such drive or directory"},
        {"-tSEND Q:\\ROM.BIN", "no such drive or directory"},
        {"-tSEND C:\\ROMS\\FOLDER", "not a file"},
        {"-tTEST C:\\NOWHERE\\DUMP.BIN", "no such drive or directory"},
        {"-tTEST C:\\ROMS\\FOLDER", "cannot be written"},
    };
    const auto before = snapshot(c.path);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tail);
        const ToolRun r = tool(k.tail);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Done."), std::string::npos) << r.out;
    }
    EXPECT_EQ(snapshot(c.path), before);
}

TEST_F(CartridgeTest, TheLargestCartridgeIsSentWholeAndADumpWithoutOneIsRefused) {
    const ToolRun none = tool("-t264K C:\\DUMP.BIN");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("send a ROM first"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(c.path / "DUMP.BIN"));
    ASSERT_EQ(send(144 * K).status, 0);
    EXPECT_EQ(cartridge(), pattern(144 * K, 7));
}

// The cartridge holds what the console reads: an A78 file's header stays
// behind, and a dump gives back an image that starts with the cartridge's
// first byte. The largest SuperGame image fits with its header.
TEST_F(CartridgeTest, AnA78FileIsSentWithoutItsHeader) {
    auto a78 = [](const std::string& data) {
        std::string header(128, '\0');
        header[0] = 3;
        header.replace(1, 9, "ATARI7800");
        return header + data;
    };
    struct Case {
        const char* what;
        std::string file;
        std::string stored;  // "" for a refusal
        const char* says;
    };
    const std::string sg144 = pattern(144 * K, 3);
    const Case cases[] = {
        {"144K SuperGame and its header", a78(sg144), sg144, "147456 bytes after its A78 header"},
        {"16K and its header", a78(pattern(16 * K, 4)), pattern(16 * K, 4), "16384 bytes after its A78 header"},
        {"no header: all of it", pattern(16 * K, 5), pattern(16 * K, 5), "16384 bytes\n"},
        {"the magic one byte off is no header", " " + a78(pattern(100, 6)).substr(0, 227), " " + a78(pattern(100, 6)).substr(0, 227),
         "228 bytes\n"},
        {"a header and nothing after it", a78(""), "", "holds nothing after its A78 header"},
        {"more than 144K after the header", a78(pattern(144 * K + 1, 8)), "", "larger than the largest cartridge"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(c.path / "CARTRIDGE.BIN");
        write_all(c.path / "ROMS" / "GAME.A78", k.file);
        const ToolRun r = tool("-tSEND C:\\ROMS\\GAME.A78");
        EXPECT_EQ(r.status, k.stored.empty() ? 1 : 0) << r.err;
        EXPECT_NE((r.out + r.err).find(k.says), std::string::npos) << r.out << r.err;
        if (k.stored.empty()) {
            EXPECT_FALSE(fs::exists(c.path / "CARTRIDGE.BIN"));
            continue;
        }
        EXPECT_EQ(cartridge(), k.stored);
    }
    write_all(c.path / "ROMS" / "GAME.A78", a78(sg144));
    ASSERT_EQ(tool("-tSEND C:\\ROMS\\GAME.A78").status, 0);
    ASSERT_EQ(tool("-t78S9 C:\\DUMP.BIN").status, 0);
    EXPECT_EQ(read_all(c.path / "DUMP.BIN"), sg144);
}

TEST_F(CartridgeTest, TolvaneFileNamesTheHostFileBeforeTheDriveMap) {
    TempDir elsewhere{"cart-file"};
    ASSERT_FALSE(elsewhere.path.empty());
    const fs::path rom = elsewhere.path / "Some Game (v2).a26";
    write_all(rom, pattern(2 * K, 3));
    Env with_file = env;
    with_file["TOLVANE_FILE"] = rom.string();
    // The tail's path names nothing on C:; the host file is what counts.
    ToolRun sent = run({"-f -tSEND C:\\ROMS\\SOMEGA~1.A26"}, c.path, with_file);
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(cartridge(), pattern(2 * K, 3));
    const std::string record = read_all(c.path / "CARTRIDGE.TXT");
    EXPECT_NE(record.find("\nfile=C:\\ROMS\\SOMEGA~1.A26\nhost=" + rom.string() + "\n"), std::string::npos) << record;
    with_file["TOLVANE_FILE"] = (elsewhere.path / "back.bin").string();
    ToolRun dumped = run({"-f -t262K C:\\BACK.BIN"}, c.path, with_file);
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(read_all(elsewhere.path / "back.bin"), pattern(2 * K, 3));
    EXPECT_FALSE(fs::exists(c.path / "BACK.BIN"));
    // A line end in a host name stays inside its line.
    const fs::path odd = elsewhere.path / "two\nlines.a26";
    write_all(odd, pattern(2 * K, 4));
    with_file["TOLVANE_FILE"] = odd.string();
    ASSERT_EQ(run({"-tSEND C:\\X.A26"}, c.path, with_file).status, 0);
    EXPECT_NE(read_all(c.path / "CARTRIDGE.TXT").find("\nhost=" + elsewhere.path.string() + "/two\\x0Alines.a26\n"),
              std::string::npos);
}

TEST_F(CartridgeTest, ALongHostNameIsReachedByItsAliasThroughTheDriveMap) {
    // The alias as Tolvane's file selector shows it, from the same DOS layer.
    write_all(c.path / "ROMS" / "Star Drift (2K demo).a26", pattern(2 * K, 5));
    ASSERT_EQ(platform::dos::configure_drives(("C=" + c.path.string()).c_str()).words, "");
    platform::dos::FindData found;
    ASSERT_EQ(platform::dos::find_first("C:\\ROMS\\STARDR*.A26", 0, found), 0);
    const std::string alias = found.name;
    ASSERT_NE(alias, "Star Drift (2K demo).a26");
    const ToolRun sent = tool("-tSEND C:\\ROMS\\" + alias);
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(cartridge(), pattern(2 * K, 5));
    const std::string record = read_all(c.path / "CARTRIDGE.TXT");
    EXPECT_NE(record.find("\nhost=" + (c.path / "ROMS" / "Star Drift (2K demo).a26").string() + "\n"), std::string::npos)
        << record;
    // Without case, as DOS looks names up.
    std::string lower = alias;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(tool("-tSEND c:\\roms\\" + lower).status, 0);
}

TEST_F(CartridgeTest, TheDriveMapIsTolvanesAndTheCartridgeStaysInTheCurrentDirectory) {
    TempDir workspace{"cart-ws"};
    ASSERT_FALSE(workspace.path.empty());
    write_all(c.path / "ROMS" / "ROM.BIN", pattern(3000, 9));
    const ToolRun sent = run({"-tSEND C:\\ROMS\\ROM.BIN"}, workspace.path, env);
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(read_all(workspace.path / "CARTRIDGE.BIN"), pattern(3000, 9));
    EXPECT_FALSE(fs::exists(c.path / "CARTRIDGE.BIN"));
    // Without a map, C: is the current directory, as for Tolvane.
    const ToolRun unmapped = run({"-tSEND C:\\ROMS\\ROM.BIN"}, workspace.path, {});
    EXPECT_EQ(unmapped.status, 1);
    const ToolRun bad = run({"-tSEND C:\\ROMS\\ROM.BIN"}, workspace.path, {{"TOLVANE_DRIVES", "C=relative"}});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("TOLVANE_DRIVES"), std::string::npos) << bad.err;
}

TEST_F(CartridgeTest, ARoundTripWritesOnlyTheCartridgeAndTheDump) {
    const auto before = snapshot(c.path);
    ASSERT_EQ(send(5000).status, 0);
    ASSERT_EQ(tool("-tTEST C:\\ROMS\\BACK.BIN").status, 0);
    auto after = snapshot(c.path);
    EXPECT_EQ(after.erase("CARTRIDGE.BIN"), 1u);
    EXPECT_EQ(after.erase("CARTRIDGE.TXT"), 1u);
    EXPECT_EQ(after.erase("ROMS/BACK.BIN"), 1u);
    after.erase("ROMS/ROM.BIN");
    auto expected = before;
    expected.erase("ROMS/ROM.BIN");
    EXPECT_EQ(after, expected);
}

TEST_F(CartridgeTest, ALinkLeftUnderTheNameOfTheNewCartridgeIsNotWrittenThrough) {
    TempDir outside{"cart-outside"};
    ASSERT_FALSE(outside.path.empty());
    write_all(outside.path / "victim", "keep");
    fs::create_symlink(outside.path / "victim", c.path / "CARTRIDGE.BIN.NEW");
    fs::create_symlink(outside.path / "absent", c.path / "CARTRIDGE.TXT.NEW");
    ASSERT_EQ(send(3000).status, 0);
    EXPECT_EQ(cartridge(), pattern(3000, 7));
    EXPECT_EQ(read_all(outside.path / "victim"), "keep");
    EXPECT_FALSE(fs::exists(outside.path / "absent"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.path / "CARTRIDGE.BIN.NEW")));
}

TEST_F(CartridgeTest, ACartridgeWhoseRecordCannotBeWrittenStaysAsItWas) {
    ASSERT_EQ(send(3000, 1).status, 0);
    const std::string record = read_all(c.path / "CARTRIDGE.TXT");
    fs::create_directories(c.path / "CARTRIDGE.TXT.NEW" / "in the way");
    const ToolRun r = send(5000, 2);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Done."), std::string::npos) << r.out;
    EXPECT_EQ(cartridge(), pattern(3000, 1));
    EXPECT_EQ(read_all(c.path / "CARTRIDGE.TXT"), record);
    EXPECT_FALSE(fs::exists(c.path / "CARTRIDGE.BIN.NEW"));
}

TEST_F(CartridgeTest, ItPrintsWhatATransferToolPrintsWithAProgressLineForADumbTerminal) {
    Env paced = env;
    paced["TOLVANE_CART_SPEED"] = "1000";
    write_all(c.path / "ROMS" / "ROM.BIN", pattern(64 * K, 1));
    const ToolRun r = run({"-l2 -tSEND C:\\ROMS\\ROM.BIN"}, c.path, paced);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("LPT2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("normal"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SEND"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("C:\\ROMS\\ROM.BIN, 65536 bytes"), std::string::npos) << r.out;
    // Redrawn in place, then left standing at 100 % with Done. below it.
    EXPECT_NE(r.out.find("\rSending ["), r.out.rfind("\rSending ["));
    const std::string end = "\r" + cart::progress_line("Sending", 65536, 65536) + "\nDone.\n";
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    // Nothing but printable text, carriage returns and line feeds.
    for (const char ch : r.out) {
        EXPECT_TRUE((ch >= 0x20 && ch < 0x7F) || ch == '\r' || ch == '\n') << int(ch);
    }
}

TEST(ProgressLine, KeepsOneWidthAsItFillsSoARedrawCoversTheLineBefore) {
    const size_t width = cart::progress_line("Reading", 0, 147456).size();
    for (const size_t done : {size_t(0), size_t(9), size_t(1000), size_t(73728), size_t(147456)}) {
        EXPECT_EQ(cart::progress_line("Reading", done, 147456).size(), width) << done;
    }
    EXPECT_LT(width, 80u);  // one screen line, or the carriage return would not go back far enough
    EXPECT_NE(cart::progress_line("Reading", 73728, 147456).find("50%"), std::string::npos);
}

TEST_F(CartridgeTest, ABadSpeedIsRefusedAndHelpNamesTheOptions) {
    write_all(c.path / "ROMS" / "ROM.BIN", pattern(100, 1));
    for (const char* speed : {"fast", "-1", "12x", "99999999999999999999"}) {
        SCOPED_TRACE(speed);
        Env bad = env;
        bad["TOLVANE_CART_SPEED"] = speed;
        const ToolRun r = run({"-tSEND C:\\ROMS\\ROM.BIN"}, c.path, bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("TOLVANE_CART_SPEED"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(c.path / "CARTRIDGE.BIN"));
    const ToolRun help = run({"--help"}, c.path, env);
    EXPECT_EQ(help.status, 0);
    // Its name as started is shown, control bytes and all, without sending them.
    const ToolRun named = run({"--help"}, c.path, env, TOLVANE_CART_BINARY, "CART\x1b]2;x\x07");
    EXPECT_NE(named.out.find("Usage: CART\\x1B]2;x\\x07 "), std::string::npos) << named.out;
    for (const char* option : {"-l2", "-f", "-d", "-nHH", "-wHHHH", "-tSEND", "TOLVANE_FILE", "TOLVANE_CART_SPEED"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
