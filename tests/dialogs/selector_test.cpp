// The file selector: its opening frame, the list, the size and free fields,
// the results of every way out, and the screen it leaves behind.
#include "dialogs/selector_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <set>

#include "support/rom_images.h"
#include "system/drives.h"

namespace selector_test {
namespace {

// The window as it opens on a root holding GAME.BIN, ROMS\ and ZERO.A26, the
// focus on Quit. Row 15's free field (columns 35 to 44) is checked apart.
const std::vector<std::string> kOpeningGlyphs = {
    "╔═══════════   Select File to Send   ═══════════╗",
    "║                                               ║",
    "║   GAME.BIN       ▲    Disk A  ▄    Disk B  ▄  ║",
    "║   ROMS               ▀▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀▀  ║",
    "║   ZERO.A26                                    ║",
    "║                       Disk C  ▄    Disk D  ▄  ║",
    "║                      ▀▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀▀  ║",
    "║                                               ║",
    "║                       Disk E  ▄    Disk F  ▄  ║",
    "║                      ▀▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀▀  ║",
    "║                                               ║",
    "║                  ▼      Ok    ▄  ►  Quit  ◄▄  ║",
    "║                      ▀▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀▀  ║",
    "║    Path  ▄  C:\\*.*                            ║",
    "║   ▀▀▀▀▀▀▀▀                                    ║",
    "║  File Size             Disk Free FREEFIELD!   ║",
    "║                                               ║",
    "╚═══════════════════════════════════════════════╝",
};
const std::vector<std::string> kOpeningPapers = {
    "1111111111111111111111111111111111111111111111111",
    "1111111111111111111111111111111111111111111111111",
    "1110000000000000001111222222222211122222222221111",
    "1110000000000000001111111111111111111111111111111",
    "1110000000000000001111111111111111111111111111111",
    "1110000000000000001111666666666611166666666661111",
    "1110000000000000001111111111111111111111111111111",
    "1110000000000000001111111111111111111111111111111",
    "1110000000000000001111666666666611166666666661111",
    "1110000000000000001111111111111111111111111111111",
    "1110000000000000001111111111111111111111111111111",
    "1110000000000000001111444444444411144444444441111",
    "1111111111111111111111111111111111111111111111111",
    "1115555555511000000000000000000000000000000001111",
    "1111111111111111111111111111111111111111111111111",
    "1111111111111000000000011111111111100000000001111",
    "1111111111111111111111111111111111111111111111111",
    "1111111111111111111111111111111111111111111111111",
};
const std::vector<std::string> kOpeningInks = {
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFEFF0FFFFFFFFFEFF0FFF",
    "FFFF4444FFFFFFFFFFFFFFF0000000000FFF0000000000FFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFEFF0FFFFFFFFFEFF0FFF",
    "FFFFFFFFFFFFFFFFFFFFFFF0000000000FFF0000000000FFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFEFF0FFFFFFFFFEFF0FFF",
    "FFFFFFFFFFFFFFFFFFFFFFF0000000000FFF0000000000FFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFEFFFFF0FFFFFEFFFFFF0FFF",
    "FFFFFFFFFFFFFFFFFFFFFFF0000000000FFF0000000000FFF",
    "FFFFFEFFFFF0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFF00000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFBBBBBBBBBFFFFFFFFFFFFFBBBBBBBBBFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
    "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
};

TEST_F(SelectorTest, OpeningFrameCellByCell) {
    Make_File("GAME.BIN", 1234);
    Make_Dir("ROMS");
    Make_File("ZERO.A26", 0);
    bool checked = false;
    Then([&] {
        checked = true;
        for (int r = 0; r < 18; ++r) {
            std::string glyphs = Glyphs(X, Y + r, 49);
            std::string expected = kOpeningGlyphs[r];
            if (r == 15) {
                glyphs = Glyphs(X, Y + r, 35) + "FREEFIELD!" + Glyphs(X + 45, Y + r, 4);
            }
            EXPECT_EQ(glyphs, expected) << "row " << r;
            EXPECT_EQ(Papers(X, Y + r, 49), kOpeningPapers[r]) << "row " << r;
            EXPECT_EQ(Inks(X, Y + r, 49), kOpeningInks[r]) << "row " << r;
        }
        // The shadow: the cells below and right of the window darkened, characters kept.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool in_window = x >= X && x <= X + 48 && y >= Y && y <= Y + 17;
                const bool in_shadow = !in_window && ((y == Y + 18 && x >= X + 2 && x <= X + 48) ||
                                                      ((x == X + 49 || x == X + 50) && y >= Y + 1 && y <= Y + 18));
                if (in_window) continue;
                EXPECT_EQ(Ch(x, y), Old_Ch(x, y)) << x << "," << y;
                const uint8_t attr = in_shadow ? ((Old_Attr(x, y) & 0x80) | 0x08) : Old_Attr(x, y);
                EXPECT_EQ(Attr(x, y), attr) << x << "," << y;
            }
        EXPECT_EQ(Shown_Focus(), kQuit);
    });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_TRUE(checked);
}

TEST_F(SelectorTest, FreeFieldShowsTheDrivesFreeBytesRightAligned) {
    std::string field;
    Then([&] { field = Free_Field(); });
    script().key(keys::Esc).idle(1);
    Open();
    const std::string digits = field.substr(field.find_first_not_of(' '));
    ASSERT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << field;
    // Other programs write to the same disk meanwhile: the figure only has to be near.
    const double shown = std::stod(digits);
    const double now = Disk_Free_Mem(3);
    EXPECT_NEAR(shown, now, 64.0 * 1024 * 1024) << field;
}

TEST_F(SelectorTest, MissingDirectoryInPathLeavesListAndFreeFieldBlank) {
    bool checked = false;
    Then([&] {
        checked = true;
        EXPECT_EQ(Path_Field(), "C:\\GONE\\*.*");
        EXPECT_EQ(Free_Field(), std::string(10, ' '));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(List_Row(i), "") << i;
    });
    script().type("o");
    Open("C:\\GONE\\*.*");
    EXPECT_TRUE(checked);
    // Ok splits whatever the field holds.
    EXPECT_EQ(Error, 0);
    EXPECT_STREQ(File_Path, "C:\\GONE");
    EXPECT_STREQ(File_Name, "*.*");
}

TEST_F(SelectorTest, EmptyPathOpensOnAnEmptyList) {
    script().type("o");
    Open("");
    EXPECT_EQ(Error, 0);
    EXPECT_STREQ(File_Path, "");
    EXPECT_STREQ(File_Name, "");
}

TEST_F(SelectorTest, ListColoursDirectoriesRedFilesWhiteRowsBelowBlank) {
    Make_Dir("BETA");
    Make_File("ALPHA.BIN", 1);
    Make_File("GAMMA.A78", 2);
    bool checked = false;
    Then([&] {
        checked = true;
        const char* names[] = {"ALPHA.BIN", "BETA", "GAMMA.A78"};
        const char inks[] = {'F', '4', 'F'};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(List_Row(i), names[i]);
            const int n = static_cast<int>(std::string(names[i]).size());
            EXPECT_EQ(Inks(X + 4, Y + 2 + i, n), std::string(n, inks[i])) << names[i];
            EXPECT_EQ(Papers(X + 3, Y + 2 + i, 15), std::string(15, '0')) << names[i];
        }
        for (int i = 3; i < 10; ++i) EXPECT_EQ(Text(X + 3, Y + 2 + i, 15), std::string(15, ' ')) << i;
    });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_TRUE(checked);
}

TEST_F(SelectorTest, SubdirectoryListsDotEntriesFirst) {
    Make_File("GAMES/ZED.BIN", 5);
    Make_File("GAMES/ABC.BIN", 6);
    std::vector<std::string> rows;
    Then([&] {
        for (int i = 0; i < 5; ++i) rows.push_back(List_Row(i));
    });
    script().key(keys::Esc).idle(1);
    Open("C:\\GAMES\\*.*");
    EXPECT_EQ(rows, (std::vector<std::string>{".", "..", "ABC.BIN", "ZED.BIN", ""}));
}

// The size field for the entry under the cursor, reached by Tab (to the list) and Down.
struct SizeCase {
    const char* what;
    int downs;
    const char* field;
};

TEST_F(SelectorTest, SizeFieldShowsDirectoryZeroAndTheLargestSize) {
    Make_Dir("DIR");
    Make_File("EMPTY.BIN", 0);
    Make_File("HUGE.BIN", 0xFFFFFFFFull);
    Make_File("SMALL.BIN", 42);
    const SizeCase cases[] = {
        {"a directory", 0, " Directory"},
        {"an empty file", 1, "         0"},
        {"the largest 32-bit size", 2, "4294967295"},
        {"a small file", 3, "        42"},
    };
    std::vector<std::string> seen;
    script().key(keys::Tab).idle(1);
    Then([&] { seen.push_back(Size_Field()); });
    for (int i = 1; i < 4; ++i) {
        script().key(keys::Down).idle(1);
        Then([&] { seen.push_back(Size_Field()); });
    }
    script().key(keys::Esc).idle(1);
    Open();
    ASSERT_EQ(seen.size(), 4u);
    for (const SizeCase& c : cases) EXPECT_EQ(seen[c.downs], c.field) << c.what;
}

TEST_F(SelectorTest, SizeFieldBlanksWhenTheListLosesTheFocus) {
    Make_File("GAME.BIN", 77);
    std::string with_focus, after_tab;
    int marks_after_tab = 0;
    script().key(keys::Tab).idle(1);
    Then([&] { with_focus = Size_Field(); });
    script().key(keys::Tab).idle(1);
    Then([&] {
        after_tab = Size_Field();
        marks_after_tab = Marks_Row();
    });
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(with_focus, "        77");
    EXPECT_EQ(after_tab, std::string(10, ' '));
    EXPECT_EQ(marks_after_tab, -1);
}

// Aliases such as ASTERO~1 and ASTERO~2 differ only in their size: the row
// under the size field names the host's file of the entry whose size it shows
// (these small files all place as 2K games: the row ends with that).
TEST_F(SelectorTest, TheHostNameRowNamesTheEntryWhoseSizeIsShown) {
    const std::string sixty = "A very long name of a homebrew game that nobody can remember.bin";
    struct Named { const char* host; uintmax_t size; const char* shown; };
    const Named files[] = {
        {"Asteroids (USA).a78", 101, "Asteroids (USA).a78"},
        {"Asteroids (Europe).a78", 102, "Asteroids (Europe).a78"},
        {"Asteroids (Japan).a78", 103, "Asteroids (Japan).a78"},
        {"my_game_v0.3.bin", 104, "my_game_v0.3.bin"},
        {"GAME.BIN", 105, "GAME.BIN"},
        {"Caf\u00e9 \u2603.bin", 106, "Caf\x82 ?.bin"},  // é is in the PC's set, the snowman is not
        {sixty.c_str(), 107, nullptr},
    };
    for (const Named& f : files) Make_File(f.host, f.size);
    Make_Dir("My Homebrew Games");
    // "107 bytes 262K" and a blank take 15 cells of the 45.
    const std::string cut = sixty.substr(0, 28) + "..";

    struct Seen { std::string size, name, inks, papers; uint8_t border; };
    std::vector<Seen> seen;
    auto look = [&] {
        std::string size = Trimmed(Size_Field());
        size.erase(0, size.find_first_not_of(' '));
        seen.push_back({size, Text(X + 3, Y + 16, 45), Inks(X + 3, Y + 16, 45),
                        Papers(X + 3, Y + 16, 45), Ch(X + 48, Y + 16)});
    };
    std::string before_focus;
    Then([&] { before_focus = Text(X + 3, Y + 16, 45); });
    script().key(keys::Tab).idle(1);
    Then(look);
    for (int i = 1; i < 8; ++i) {
        script().key(keys::Down).idle(1);
        Then(look);
    }
    std::string after_tab, after_tab_inks;
    script().key(keys::Tab).idle(1);
    Then([&] {
        after_tab = Text(X + 3, Y + 16, 45);
        after_tab_inks = Papers(X + 3, Y + 16, 45);
    });
    script().key(keys::Esc).idle(1);
    Open();

    EXPECT_EQ(before_focus, std::string(45, ' ')) << "nothing while the size field is blank";
    ASSERT_EQ(seen.size(), 8u);
    std::set<std::string> names;
    for (const Seen& v : seen) {
        SCOPED_TRACE("size field " + v.size + ", name row " + v.name);
        ASSERT_FALSE(v.size.empty());
        std::string expected;
        std::string label;
        if (v.size == "Directory") {
            expected = "My Homebrew Games";
        } else {
            const uintmax_t size = std::stoul(v.size);
            ASSERT_GE(size, 101u);
            ASSERT_LE(size, 107u);
            const Named& f = files[size - 101];
            expected = f.shown ? f.shown : cut;
            label = v.size + " bytes 262K";
        }
        EXPECT_EQ(v.name, expected + std::string(45 - expected.size() - label.size(), ' ') + label);
        EXPECT_EQ(v.inks, std::string(45, 'B')) << "the colours of the File Size label";
        EXPECT_EQ(v.papers, std::string(45, '1'));
        EXPECT_EQ(v.border, 0xBA) << "the border stays";
        names.insert(v.name);
    }
    EXPECT_EQ(names.size(), 8u) << "every entry was seen once";
    EXPECT_EQ(after_tab, std::string(45, ' ')) << "blank again with the size field";
    EXPECT_EQ(after_tab_inks, std::string(45, '1'));
}

// A host name's bytes never drive the screen: a bell, a backspace, a line
// feed or a carriage return in it is drawn as its glyph in its own cell, the
// window's borders and the screen around it stay, and nothing rings.
TEST_F(SelectorTest, ControlsInAHostNameAreDrawnAsGlyphs) {
    const std::string names[] = {"a\abell.bin", "b\bback.bin", "c\nline.bin", "d\rreturn.bin"};
    for (const std::string& name : names) Make_File(name, 1);
    std::vector<std::string> seen;
    bool around_kept = true;
    std::string bottom_border;
    auto look = [&] {
        seen.push_back(Text(X + 3, Y + 16, static_cast<int>(names[0].size())));
        for (int x = 0; x < X; ++x) around_kept &= Ch(x, Y + 16) == Old_Ch(x, Y + 16);
        for (int y = Y + 19; y < 25; ++y)
            for (int x = 0; x < 80; ++x) around_kept &= Ch(x, y) == Old_Ch(x, y);
        bottom_border = Text(X + 1, Y + 17, 47);
    };
    script().key(keys::Tab).idle(1);
    Then(look);
    for (int i = 1; i < 4; ++i) {
        script().key(keys::Down).idle(1);
        Then(look);
    }
    script().key(keys::Esc).idle(1);
    Open();
    std::vector<std::string> want;
    for (const std::string& name : names) want.push_back(name.substr(0, names[0].size()));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(around_kept) << "nothing drawn outside the window";
    EXPECT_EQ(bottom_border, std::string(47, '\xCD'));
    EXPECT_EQ(script().beeps(), 0);
}

TEST_F(SelectorTest, TheHostNameRowShowsDotEntriesAsTheyAre) {
    Make_File("Sub Dir/Pitfall II - Lost Caverns (USA).a26", 5);
    std::vector<std::string> seen;
    script().key(keys::Tab).idle(1).key(keys::Enter).idle(1);
    for (int i = 0; i < 3; ++i) {
        Then([&] { seen.push_back(Trimmed(Text(X + 3, Y + 16, 45))); });
        script().key(keys::Down).idle(1);
    }
    script().key(keys::Esc).idle(1);
    Open();
    EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "Pitfall II - Lost Caverns (USA.. 5 bytes 262K"}));
}

void Write_Image(const fs::path& p, const rom_images::Image& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// The row ends with the size and type of the file under the cursor, right
// aligned, the name cut with ".." to leave room; a directory has none, and an
// image nobody can place shows "?".
TEST_F(SelectorTest, TheHostNameRowEndsWithTheSizeAndTypeOfTheFile) {
    using namespace rom_images;
    const std::string long_name = "A homebrew game whose name nobody can remember (v2).a26";
    auto Tigervision8K = [] {
        Image image = Filler(8 * K);
        Plant(image, 100, {0x85, 0x3F});
        return Plant(image, 200, {0x85, 0x3F});
    };
    struct Case {
        std::string host;
        Image bytes;
        std::string row;  // trimmed
    };
    const Case cases[] = {
        {"Pitfall II - Lost Caverns (USA).a26", Filler(10 * K), "Pitfall II - Lost Caverns (USA).a26  10K 26P2"},
        {"Star Drift (USA).a78", WithA78Header(Filler(32 * K), {}),
         "Star Drift (USA).a78" + std::string(17, ' ') + "32K 7832"},
        {long_name, Filler(4 * K), long_name.substr(0, 35) + ".. 4K 264K"},
        // An odd size is a 4K image by size; a scheme no type stands for is named.
        {"odd size.bin", Filler(5000), "odd size.bin" + std::string(26, ' ') + "5K 264K"},
        {"miner.bin", Tigervision8K(), "miner.bin" + std::string(31, ' ') + "8K 3F"},
        // No ROM image: its size alone.
        {"empty.bin", {}, "empty.bin" + std::string(29, ' ') + "0 bytes"},
        {"notes.txt", Filler(2 * K), "notes.txt" + std::string(34, ' ') + "2K"},
        {"too big.bin", Filler(1100 * K), "too big.bin" + std::string(29, ' ') + "1100K"},
        // The largest image read whole: 144K of SuperGame data with ROM at $4000, and its header.
        {"Biggest.a78", WithA78Header(Filler(144 * K), {.cart_type = 0x0A}), "Biggest.a78" + std::string(25, ' ') + "144K 78S9"},
    };
    for (const Case& c : cases) Write_Image(root_ / "c" / c.host, c.bytes);
    Make_Dir("Homebrew Games");

    struct Seen { std::string row, inks, papers; };
    std::vector<Seen> seen;
    script().key(keys::Tab).idle(1);
    for (size_t i = 0; i <= std::size(cases); ++i) {
        Then([&] { seen.push_back({Trimmed(Text(X + 3, Y + 16, 45)), Inks(X + 3, Y + 16, 45), Papers(X + 3, Y + 16, 45)}); });
        script().key(keys::Down).idle(1);
    }
    script().key(keys::Esc).idle(1);
    Open();

    std::set<std::string> rows;
    for (const Seen& v : seen) {
        rows.insert(v.row);
        EXPECT_EQ(v.inks, std::string(45, 'B')) << v.row;
        EXPECT_EQ(v.papers, std::string(45, '1')) << v.row;
    }
    std::set<std::string> want = {"Homebrew Games"};
    for (const Case& c : cases) {
        EXPECT_EQ(c.row.size(), 45u) << c.row << ": right-aligned to the row's last cell";
        want.insert(c.row);
    }
    EXPECT_EQ(rows, want);
}

// A directory of more entries than the list block holds: the row under the
// size field says how many are listed, whatever has the focus, and says
// nothing once a directory that fits is shown.
TEST_F(SelectorTest, ACutListSaysHowManyEntriesItLeftOut) {
    const fs::path big = root_ / "d" / "BIG";
    fs::create_directories(big);
    for (int i = 0; i < 65540; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.BIN", i);
        const int fd = ::open((big / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    Make_File("SMALL.BIN", 3, 'd');
    const std::string said = "65,535 of 65,542 listed: narrow the mask";
    struct Seen { std::string row, inks, papers; };
    std::vector<Seen> seen;
    auto look = [&] {
        seen.push_back({Trimmed(Text(X + 3, Y + 16, 45)), Inks(X + 3, Y + 16, said.size()),
                        Papers(X + 3, Y + 16, said.size())});
    };
    Then(look);                       // the focus on Quit
    script().key(keys::Tab).idle(1);  // on the list, at "."
    Then(look);
    script().key(keys::Down).idle(1).key(keys::Enter).idle(1);  // up through ".."
    Then(look);
    script().key(keys::Esc).idle(1);
    Open("D:\\BIG\\*.*");
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].row, said) << i;
        EXPECT_EQ(seen[i].inks, std::string(said.size(), 'B')) << i;
        EXPECT_EQ(seen[i].papers, std::string(said.size(), '1')) << i;
    }
    EXPECT_EQ(seen[2].row.substr(0, 10), "SMALL.BIN ") << "a list that holds every entry names its entry again";
    EXPECT_EQ(seen[2].row.find("listed"), std::string::npos) << seen[2].row;
}

// Every way out, with what it leaves in the globals.
struct CloseCase {
    const char* what;
    std::vector<platform::KeyStroke> keys;
    BYTE error;
    const char* file_path;
    const char* file_name;
};

TEST_F(SelectorTest, EveryWayOutLeavesItsResult) {
    const CloseCase cases[] = {
        {"Enter at once (focus on Quit)", {keys::Enter}, 2, "", ""},
        {"Esc", {keys::Esc}, 2, "", ""},
        {"q", {keys::for_char('q')}, 2, "", ""},
        {"Q", {keys::for_char('Q')}, 2, "", ""},
        {"Esc from the list", {keys::Tab, keys::Esc}, 2, "", ""},
        {"q from the list", {keys::Tab, keys::for_char('q')}, 2, "", ""},
        {"o: the path field split", {keys::for_char('o')}, 0, "C:", "*.*"},
        {"a file picked in the root", {keys::Tab, keys::Down, keys::Enter}, 0, "C:", "GAME.BIN"},
        {"a file picked in a subdirectory", {keys::Tab, keys::Enter, keys::Down, keys::Down, keys::Enter},
         0, "C:\\ADIR", "IN.BIN"},
    };
    Make_File("ADIR/IN.BIN", 3);
    Make_File("GAME.BIN", 3);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Str_Copy(File_Path, "stale");
        Str_Copy(File_Name, "stale");
        Settle();
        for (const platform::KeyStroke& k : c.keys) script().key(k).idle(1);
        Open();
        EXPECT_EQ(Error, c.error);
        EXPECT_STREQ(File_Path, c.file_path);
        EXPECT_STREQ(File_Name, c.file_name);
        EXPECT_EQ(Key, 13);
        EXPECT_STREQ(Path, "C:\\*.*");
        EXPECT_EQ(Dir_List_Num, 0);
        EXPECT_TRUE(Screen_Unchanged());
        EXPECT_EQ(DOS_Ink, 7);
        EXPECT_EQ(DOS_Paper, 3);
        EXPECT_EQ(MS, 1);
        EXPECT_TRUE(script().script_done());
    }
}

// A hangup or termination signal leaves nobody to answer the dialog: it closes
// as cancelled, so that the caller can quit and save, wherever the focus was.
TEST_F(SelectorTest, ATerminationRequestCancelsTheDialog) {
    struct Case {
        const char* what;
        std::vector<platform::KeyStroke> keys;
    };
    const Case cases[] = {
        {"the focus on Quit", {}},
        {"the focus on the list", {keys::Tab, keys::Down}},
        {"the path being edited", {keys::for_char('p')}},
    };
    Make_File("GAME.BIN", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Str_Copy(File_Path, "stale");
        Str_Copy(File_Name, "stale");
        Settle();
        for (const platform::KeyStroke& k : c.keys) script().key(k).idle(1);
        script().idle(2).call([] { platform::request_termination(); });
        Open();
        platform::clear_termination_request();
        EXPECT_EQ(Error, 2);
        EXPECT_STREQ(File_Path, "");
        EXPECT_STREQ(File_Name, "");
        EXPECT_STREQ(Path, "C:\\*.*");
        EXPECT_EQ(Dir_List_Num, 0);
        EXPECT_TRUE(Screen_Unchanged());
        EXPECT_EQ(MS, 1);
    }
}

TEST_F(SelectorTest, ScreenIsRestoredAfterBrowsingAndTypeAheadDoesNotReachTheCaller) {
    Make_File("ROMS/A.BIN", 1);
    Make_File("ROMS/B.BIN", 2);
    Make_File("ON.D", 3, 'd');
    script().key(keys::Tab).idle(1).key(keys::Enter).idle(1).key(keys::Down).idle(1).key(keys::Down).idle(1);
    // A press on B.BIN dragged off onto A.BIN, then drive D:.
    Move_To_Row(3).press(1).idle(4);
    Move_To_Row(2).idle(4).release().idle(4);
    script().key(keys::for_char('d')).idle(1);
    // An 's' typed right behind the Esc waits in the type-ahead when Esc acts.
    script().key(keys::Esc).call([] { platform::pc().keyboard.push(keys::for_char('s')); });
    Open();
    EXPECT_EQ(Error, 2);
    EXPECT_TRUE(Screen_Unchanged());
    EXPECT_EQ(DOS_Ink, 7);
    EXPECT_EQ(DOS_Paper, 3);
    EXPECT_TRUE(script().script_done());
    Get_Key();
    EXPECT_EQ(Key, 0) << "the caller must not find the 's' and open the selector again";
}

// The screen under the dialog waits on page 7, whichever page is active, and
// comes back onto that page; the other pages are not touched.
TEST_F(SelectorTest, TheScreenWaitsOnPageSevenAndComesBackToTheActivePage) {
    platform::Video& video = platform::pc().video;
    for (const uint8_t active : {0, 2}) {
        SCOPED_TRACE("active page " + std::to_string(active));
        video.set_active_page(active);
        Pattern_Screen();
        const uint8_t other = active == 0 ? 1 : 0;
        for (int i = 0; i < 4000; ++i) video.page(other)[i] = static_cast<uint8_t>(i * 5 + 1);
        const std::vector<uint8_t> other_before(video.page(other), video.page(other) + 4000);
        bool saved = false, drawn_on_active = false;
        Settle();
        Then([&] {
            saved = std::equal(before_.begin(), before_.end(), video.page(7));
            drawn_on_active = Ch(X, Y) == 0xC9;
        });
        script().key(keys::Esc).idle(1);
        Open();
        EXPECT_TRUE(saved);
        EXPECT_TRUE(drawn_on_active);
        EXPECT_TRUE(Screen_Unchanged());
        EXPECT_TRUE(std::equal(other_before.begin(), other_before.end(), video.page(other)));
        EXPECT_EQ(video.active_page(), active);
    }
}

// A pass draws only what it was asked to: marks left in the fields by the
// test stay until the dialog has its own reason to draw there.
TEST_F(SelectorTest, APassDrawsOnlyWhatItWasAskedTo) {
    Make_File("A.BIN", 1);
    Make_File("B.BIN", 2);
    struct Spot {
        const char* what;
        int col, row;     // relative to the window
        bool after_down;  // still there after Down in the list, which renews the size
    };
    const Spot spots[] = {
        {"an empty list row", 10, 8, true}, {"an entry", 5, 2, true},        {"the size field", 13, 15, false},
        {"the path field", 40, 13, true},   {"the free field", 35, 15, true}, {"a button", 25, 5, true},
        {"the frame", 0, 9, true},
    };
    std::vector<bool> idle_kept, down_kept;
    script().key(keys::Tab).idle(1);
    Then([&] {
        for (const Spot& s : spots) Cell(X + s.col, Y + s.row)[0] = '@';
    });
    script().idle(2 * 50);
    Then([&] {
        for (const Spot& s : spots) idle_kept.push_back(Ch(X + s.col, Y + s.row) == '@');
    });
    script().key(keys::Down).idle(1);
    Then([&] {
        for (const Spot& s : spots) down_kept.push_back(Ch(X + s.col, Y + s.row) == '@');
    });
    script().key(keys::Esc).idle(1);
    Open();
    ASSERT_EQ(idle_kept.size(), std::size(spots));
    ASSERT_EQ(down_kept.size(), std::size(spots));
    for (size_t i = 0; i < std::size(spots); ++i) {
        EXPECT_TRUE(idle_kept[i]) << spots[i].what << " redrawn by an idle pass";
        EXPECT_EQ(down_kept[i], spots[i].after_down) << spots[i].what;
    }
}

TEST_F(SelectorTest, TitleIsCentredOnTheTopRow) {
    std::string top;
    Then([&] { top = Text(X, Y, 49); });
    script().key(keys::Esc).idle(1);
    Str_Copy(Path, "C:\\*.*");
    DOS_Select_File("   Enter Save Name   ", X, Y, 1);
    // 21 characters: from column X + 24 - 10.
    EXPECT_EQ(top.substr(14, 21), "   Enter Save Name   ");
    EXPECT_EQ(static_cast<uint8_t>(top[13]), 0xCD);
    EXPECT_EQ(static_cast<uint8_t>(top[35]), 0xCD);
}

TEST_F(SelectorTest, WithoutShadowTheCellsAroundStayAsTheyWere) {
    bool checked = false;
    Then([&] {
        checked = true;
        for (int x = X + 2; x <= X + 50; ++x) EXPECT_EQ(Attr(x, Y + 18), Old_Attr(x, Y + 18)) << x;
        for (int y = Y + 1; y <= Y + 18; ++y) EXPECT_EQ(Attr(X + 49, y), Old_Attr(X + 49, y)) << y;
    });
    script().key(keys::Esc).idle(1);
    Str_Copy(Path, "C:\\*.*");
    DOS_Select_File(kSendTitle, X, Y, 0);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace selector_test
