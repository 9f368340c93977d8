// The drive map and DOS paths over it.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos_fixture.h"

namespace dos = platform::dos;

namespace {

using DosDriveMap = DosTest;

TEST_F(DosDriveMap, TheDefaultMapIsStartDirectoryHomeAndRoot) {
    std::string error;
    ASSERT_TRUE(dos::configure_drives(nullptr, error)) << error;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(dos::drive_root('C'), cwd);
    EXPECT_EQ(dos::drive_root('E'), "/");
    if (const char* home = getenv("HOME"); home && std::filesystem::is_directory(home)) {
        EXPECT_TRUE(std::filesystem::equivalent(dos::drive_root('D'), home));
    }
    for (const char absent : {'A', 'B', 'F', 'Z'}) EXPECT_EQ(dos::drive_root(absent), "") << absent;
    EXPECT_EQ(dos::current_drive(), 2) << "C:";
    EXPECT_EQ(dos::current_host_directory(), cwd);
    std::string expected = std::string("C=") + cwd;
    if (!dos::drive_root('D').empty()) expected += ";D=" + dos::drive_root('D');
    EXPECT_EQ(dos::drive_map_text(), expected + ";E=/") << "the form TOLVANE_DRIVES takes";
}

TEST_F(DosDriveMap, TheVariableReplacesTheWholeMap) {
    Make_Dir("atari");
    Make_Dir("usb");
    Map("c=" + Host("atari").string() + "/;D=" + Host("usb").string() + ";");
    EXPECT_EQ(dos::drive_root('C'), Host("atari").string()) << "lower-case letter, trailing slash dropped";
    EXPECT_EQ(dos::drive_root('d'), Host("usb").string());
    EXPECT_EQ(dos::drive_root('E'), "") << "the default E: is gone";
    EXPECT_EQ(dos::current_host_directory(), Host("atari").string());
    EXPECT_EQ(dos::drive_map_text(), "C=" + Host("atari").string() + ";D=" + Host("usb").string())
        << "as written, without what the map text allowed to be loose";
}

TEST_F(DosDriveMap, ABadEntryIsRefusedWithOneLineAndTheMapStays) {
    Make_File("file");
    const std::string dir = root_.string();
    const std::string cases[] = {
        "",                                  // no drive at all
        "C",                                 // no '='
        "C:" + dir,                          // ':' for '='
        "1=" + dir,                          // not a letter
        "CD=" + dir,                         // two letters
        "C=",                                // no directory
        "C=relative/dir",                    // not absolute
        "C=" + dir + "/missing",             // not there
        "C=" + dir + "/file",                // not a directory
        "C=" + dir + ";C=" + dir,            // twice
        "D=" + dir,                          // no C:, the current drive
        "C=" + dir + "/new\nline",           // a line end must not split the message
        "C=" + dir + "/\x1b[2J\x1b]0;x\x07",  // nor an escape sequence reach the terminal
        "\x1b[31m",
    };
    for (const std::string& map : cases) {
        std::string error;
        EXPECT_FALSE(dos::configure_drives(map.c_str(), error)) << map;
        EXPECT_FALSE(error.empty()) << map;
        for (const char c : error) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a control byte in: " << error;
        }
        EXPECT_EQ(dos::drive_root('C'), dir) << map;
    }
}

class DosPaths : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        Make_File("Roms/Game.bin", "game");
        Make_File("Roms/super mario bros.a78", "mario");
        Make_File("Roms/Deep/inner.txt");
        Make_File("top.bin");
    }
    std::string Resolved(const char* dos_path, uint16_t expect) {
        std::string host;
        EXPECT_EQ(dos::resolve(dos_path, host), expect) << dos_path;
        return host;
    }
};

TEST_F(DosPaths, NamesAndAliasesWithoutCase) {
    struct Case {
        const char* dos;
        const char* host;  // relative to C:'s directory; "" for the root
    };
    const Case cases[] = {
        {"C:\\", ""},
        {"C:", ""},
        {"c:\\ROMS", "Roms"},
        {"C:\\Roms\\Game.bin", "Roms/Game.bin"},
        {"C:\\ROMS\\GAME.BIN", "Roms/Game.bin"},
        {"C:\\roms\\superm~1.a78", "Roms/super mario bros.a78"},
        {"C:\\ROMS\\SUPERM~1.A78", "Roms/super mario bros.a78"},
        {"C:/roms/deep/INNER.TXT", "Roms/Deep/inner.txt"},
        {"\\TOP.BIN", "top.bin"},
        {"TOP.BIN", "top.bin"},  // relative to the current directory, the root
        {"ROMS\\DEEP\\", "Roms/Deep"},
        {"C:\\ROMS\\.\\DEEP\\..\\GAME.BIN", "Roms/Game.bin"},
        {"C:\\..\\..\\TOP.BIN", "top.bin"},  // never above the root
        {"C:\\ROMS\\..\\..\\..", ""},
        {"C:\\ROMS\\super mario bros.a78", "Roms/super mario bros.a78"},  // the host's own name
    };
    for (const Case& c : cases) {
        const std::string want = c.host[0] ? Host(c.host).string() : root_.string();
        EXPECT_EQ(Resolved(c.dos, 0), want) << c.dos;
    }
}

TEST_F(DosPaths, MissingPartsAndDrives) {
    EXPECT_EQ(Resolved("C:\\ROMS\\NEW.BIN", 2), Host("Roms/NEW.BIN").string()) << "where it would be";
    EXPECT_EQ(Resolved("C:\\ROMS\\\x82T\x82.BIN", 2), Host("Roms/\xC3\xA9T\xC3\xA9.BIN").string());
    Resolved("C:\\NOPE\\NEW.BIN", 3);
    Resolved("C:\\TOP.BIN\\X", 3);   // a file on the way
    Resolved("C:\\TOP.BIN\\", 3);    // a file named as a directory
    Resolved("C:\\ROMS\\A*.BIN", 3);  // no new name holds a wildcard
    Resolved("F:\\", 3);              // an absent drive
    Resolved("F:TOP.BIN", 3);
}

TEST_F(DosPaths, OnlyFilesAndDirectoriesAreReachable) {
    ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
    ASSERT_EQ(symlink("Roms", Host("link").c_str()), 0);
    Resolved("C:\\PIPE", 2);
    Resolved("C:\\DANGLING", 2);
    EXPECT_EQ(Resolved("C:\\LINK\\GAME.BIN", 0), Host("link/Game.bin").string()) << "a link counts as its target";
}

}  // namespace
