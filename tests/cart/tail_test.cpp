// The tail as the virtual cartridge reads it: the four tails Tolvane composes
// in its examples, whole and split into words, and every malformed piece,
// each refused with one line that names it, status 2, and nothing written.
#include <gtest/gtest.h>

#include "cart/cart_run.h"
#include "support/temp_dir.h"

namespace {

using namespace cart_test;

class TailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(c.path.empty());
        ASSERT_FALSE(d.path.empty());
        fs::create_directories(c.path / "ROMS");
        fs::create_directories(c.path / "DUMPS");
        fs::create_directories(d.path / "A");
        write_all(c.path / "ROMS" / "GAME.BIN", pattern(4096, 1));
        write_all(d.path / "A" / "B.BIN", pattern(8192, 2));
        env = {{"TOLVANE_DRIVES", "C=" + c.path.string() + ";D=" + d.path.string()}};
    }
    ToolRun tool(const std::vector<std::string>& arguments) { return run(arguments, c.path, env); }

    TempDir c{"cart-c"}, d{"cart-d"};
    Env env;
};

// The words of a tail as a shell would split it.
std::vector<std::string> words(const std::string& tail) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < tail.size()) {
        const size_t end = std::min(tail.find(' ', start), tail.size());
        if (end > start) out.push_back(tail.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST_F(TailTest, TheFourTailsOfTolvaneRunWholeAndSplitIntoWords) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split into words" : "one argument");
        fs::remove_all(c.path / "DUMPS");
        fs::create_directories(c.path / "DUMPS");
        fs::remove(c.path / "X.BIN");
        const auto args = [&](const std::string& tail) {
            return split ? words(tail) : std::vector<std::string>{tail};
        };

        ToolRun sent = tool(args("-f -tSEND C:\\ROMS\\GAME.BIN"));
        EXPECT_EQ(sent.status, 0) << sent.err;
        EXPECT_NE(sent.out.find("Done.\n"), std::string::npos) << sent.out;
        EXPECT_EQ(read_all(c.path / "CARTRIDGE.BIN"), pattern(4096, 1));

        ToolRun dumped = tool(args("-f -tTEST C:\\DUMPS\\CART.BIN"));
        EXPECT_EQ(dumped.status, 0) << dumped.err;
        EXPECT_EQ(read_all(c.path / "DUMPS" / "CART.BIN"), pattern(4096, 1));

        // Bank 1F lies beyond the 4 KB sent: a 16 KB dump of erased flash.
        ToolRun bank = tool(args("-l2 -n1F -wF000 -t26F6 C:\\X.BIN"));
        EXPECT_EQ(bank.status, 0) << bank.err;
        EXPECT_EQ(read_all(c.path / "X.BIN"), std::string(16384, '\xFF'));

        ToolRun custom = tool(args("-l3 -f -d -w1000 -tSEND D:\\A\\B.BIN"));
        EXPECT_EQ(custom.status, 0) << custom.err;
        EXPECT_EQ(read_all(c.path / "CARTRIDGE.BIN"), pattern(8192, 2));
        const std::string record = read_all(c.path / "CARTRIDGE.TXT");
        EXPECT_NE(record.find("port=LPT3\n"), std::string::npos) << record;
        EXPECT_NE(record.find("double=yes\n"), std::string::npos) << record;
        EXPECT_NE(record.find("address=1000\n"), std::string::npos) << record;
    }
}

TEST_F(TailTest, RunsOfBlanksBetweenPiecesSeparateThemAsOneBlankDoes) {
    ToolRun sent = tool({"-f   -tSEND  C:\\ROMS\\GAME.BIN"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(read_all(c.path / "CARTRIDGE.BIN"), pattern(4096, 1));
}

struct Malformed {
    const char* tail;
    const char* piece;  // the piece the one line names; "" for a tail that ran out
};

const Malformed kMalformed[] = {
    // Unknown options and values.
    {"-x -tSEND C:\\ROMS\\GAME.BIN", "-x"},
    {"- -tSEND C:\\ROMS\\GAME.BIN", "-"},
    {"-F -tSEND C:\\ROMS\\GAME.BIN", "-F"},
    {"-l1 -tSEND C:\\ROMS\\GAME.BIN", "-l1"},
    {"-l4 -tSEND C:\\ROMS\\GAME.BIN", "-l4"},
    {"-l -tSEND C:\\ROMS\\GAME.BIN", "-l"},
    {"-l22 -tSEND C:\\ROMS\\GAME.BIN", "-l22"},
    {"-f1 -tSEND C:\\ROMS\\GAME.BIN", "-f1"},
    {"-dd -tSEND C:\\ROMS\\GAME.BIN", "-dd"},
    // Control bytes are shown, not sent to the terminal, and do not split the line.
    {"-\x1b[2J -tSEND C:\\ROMS\\GAME.BIN", "-\\x1B[2J"},
    {"-tSEND C:\\ROMS\\GAME.BIN\nX", "C:\\ROMS\\GAME.BIN\\x0AX"},
    // Bad hexadecimal: a digit that is none, too few, too many, none at all.
    {"-n1G -wF000 -t26F6 C:\\X.BIN", "-n1G"},
    {"-n1 -wF000 -t26F6 C:\\X.BIN", "-n1"},
    {"-n123 -wF000 -t26F6 C:\\X.BIN", "-n123"},
    {"-n -wF000 -t26F6 C:\\X.BIN", "-n"},
    {"-n1F -wF00 -t26F6 C:\\X.BIN", "-wF00"},
    {"-n1F -wF000F -t26F6 C:\\X.BIN", "-wF000F"},
    {"-n1F -wG000 -t26F6 C:\\X.BIN", "-wG000"},
    {"-n1F -w -t26F6 C:\\X.BIN", "-w"},
    {"-w10 00 -tSEND C:\\ROMS\\GAME.BIN", "-w10"},
    // Types: unknown, empty (the grid's blank slot), in the wrong case, too long.
    {"-tXXXX C:\\X.BIN", "-tXXXX"},
    {"-t C:\\X.BIN", "-t"},
    {"-t262k C:\\X.BIN", "-t262k"},
    {"-tsend C:\\ROMS\\GAME.BIN", "-tsend"},
    {"-tSENDX C:\\ROMS\\GAME.BIN", "-tSENDX"},
    {"-t26F66 C:\\X.BIN", "-t26F66"},
    // Out of order, and twice.
    {"-f -l2 -tSEND C:\\ROMS\\GAME.BIN", "-l2"},
    {"-f -f -tSEND C:\\ROMS\\GAME.BIN", "-f"},
    {"-d -f -tSEND C:\\ROMS\\GAME.BIN", "-f"},
    {"-w1000 -d -tSEND C:\\ROMS\\GAME.BIN", "-d"},
    {"-wF000 -n1F -t26F6 C:\\X.BIN", "-n1F"},
    {"-t26F6 -n1F -wF000 C:\\X.BIN", "-n1F"},
    {"-tSEND -tSEND C:\\ROMS\\GAME.BIN", "-tSEND"},
    {"-tSEND C:\\ROMS\\GAME.BIN -f", "-f"},
    // Pieces of the other transfer.
    {"-d -t264K C:\\X.BIN", "-d"},
    {"-n00 -wF000 -tSEND C:\\ROMS\\GAME.BIN", "-n00"},
    {"-n00 -t264K C:\\X.BIN", "-n00"},
    {"-wF000 -t264K C:\\X.BIN", "-wF000"},
    // The path: missing, before the type, with a wildcard, more than one.
    {"-f -tSEND", "-tSEND"},
    {"-t264K", "-t264K"},
    {"-f", "-f"},
    {"", ""},
    {"C:\\ROMS\\GAME.BIN", "C:\\ROMS\\GAME.BIN"},
    {"-f C:\\ROMS\\GAME.BIN -tSEND", "C:\\ROMS\\GAME.BIN"},
    {"-tSEND C:\\ROMS\\*.*", "C:\\ROMS\\*.*"},
    {"-tSEND C:\\ROMS\\GAME?.BIN", "C:\\ROMS\\GAME?.BIN"},
    {"-tTEST C:\\DUMPS\\*.BIN", "C:\\DUMPS\\*.BIN"},
    {"-tSEND -x", "-x"},
    {"-tSEND C:\\ROMS\\GAME.BIN C:\\ROMS\\GAME.BIN", "C:\\ROMS\\GAME.BIN"},
    {"-tTEST C:\\MY DUMP.BIN", "DUMP.BIN"},
};

TEST_F(TailTest, EveryMalformedPieceIsNamedOnOneLineWithStatusTwoAndNothingIsWritten) {
    // A cartridge to dump from, so that only the tail can stop a dump.
    ASSERT_EQ(tool({"-tSEND C:\\ROMS\\GAME.BIN"}).status, 0);
    const auto before_c = snapshot(c.path);
    const auto before_d = snapshot(d.path);
    for (const Malformed& m : kMalformed) {
        for (const bool split : {false, true}) {
            SCOPED_TRACE(std::string("tail \"") + m.tail + (split ? "\" split into words" : "\""));
            const ToolRun r = tool(split ? words(m.tail) : std::vector<std::string>{m.tail});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            // One line: the name the tool was started by, the piece, the reason.
            ASSERT_FALSE(r.err.empty());
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            const std::string named = std::string("7800CTRL.EXE: ") + m.piece + (m.piece[0] ? ": " : "");
            EXPECT_EQ(r.err.rfind(named, 0), 0u) << r.err;
        }
    }
    EXPECT_EQ(snapshot(c.path), before_c);
    EXPECT_EQ(snapshot(d.path), before_d);
}

}  // namespace
