// The drive map and DOS paths over it.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos_fixture.h"

namespace dos = platform::dos;

namespace {

using DosDriveMap = DosTest;

TEST_F(DosDriveMap, TheDefaultMapIsStartDirectoryHomeAndRoot) {
    ASSERT_EQ(dos::configure_drives(nullptr).words, "");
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
        const dos::Outcome refused = dos::configure_drives(map.c_str());
        EXPECT_EQ(refused.error, dos::kInvalidDrive) << map;
        const std::string& error = refused.words;
        EXPECT_FALSE(error.empty()) << map;
        for (const char c : error) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a control byte in: " << error;
        }
        EXPECT_EQ(dos::drive_root('C'), dir) << map;
    }
}

// Started inside a mapped directory, Tolvane stands where it was started.
TEST_F(DosDriveMap, TheStartDirectoryIsTheCurrentDirectoryOnTheDriveThatHoldsIt) {
    Make_File("atari/tools/7800CTRL.EXE");
    Make_File("atari/My Tools/deep/x.bin");
    Make_File("atari/GAME.BIN");
    Make_Dir("usb/roms");
    const std::string atari = Host("atari").string();
    struct Case { const char* map; const char* start; uint8_t drive; const char* dos; const char* host; };
    const Case cases[] = {
        {"C=@atari", "atari", 2, "C:\\", "atari"},
        {"C=@atari", "atari/tools", 2, "C:\\TOOLS", "atari/tools"},
        {"C=@atari", "atari/tools/", 2, "C:\\TOOLS", "atari/tools"},
        {"C=@atari", "atari/My Tools/deep", 2, "C:\\MYTOOL~1\\DEEP", "atari/My Tools/deep"},
        {"C=@usb;D=@atari", "atari/tools", 3, "D:\\TOOLS", "atari/tools"},
        // The deepest mapped directory holds it, whatever its letter.
        {"C=@atari;F=@atari/tools", "atari/tools", 5, "F:\\", "atari/tools"},
        {"C=@atari;D=@atari", "atari/tools", 2, "C:\\TOOLS", "atari/tools"},
        {"C=@atari;E=/", "usb/roms", 4, nullptr, "usb/roms"},  // the host's root holds everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " from " + c.start);
        std::string map = c.map;
        for (size_t at; (at = map.find('@')) != std::string::npos;) map.replace(at, 1, root_.string() + "/");
        Map(map);
        ASSERT_EQ(dos::start_in(Host(c.start).string()).words, "");
        EXPECT_EQ(dos::current_drive(), c.drive);
        const std::string dos_dir = dos::current_directory();
        if (c.dos) EXPECT_EQ(dos_dir, c.dos);
        else EXPECT_EQ(dos_dir.substr(dos_dir.size() - 9), "\\USB\\ROMS") << dos_dir;
        EXPECT_EQ(dos::current_host_directory(), Host(c.host).string());
        // A freshly started program stands there again. Under the host's root
        // the alias of the temporary folder follows what else /tmp holds,
        // which other tests change meanwhile.
        dos::reset();
        if (c.dos) {
            EXPECT_EQ(dos::current_directory(), dos_dir);
        }
        EXPECT_EQ(dos::current_host_directory(), Host(c.host).string());
    }
}

TEST_F(DosDriveMap, PathsWithoutARootStartInTheCurrentDirectory) {
    Make_File("atari/tools/7800CTRL.EXE");
    Make_File("atari/GAME.BIN");
    Map("C=" + Host("atari").string() + ";D=" + Host("atari/tools").string() + "/..");
    ASSERT_EQ(dos::start_in(Host("atari/tools").string()).words, "");
    struct Case { const char* dos; uint16_t found; const char* host; };
    const Case cases[] = {
        {"7800CTRL.EXE", 0, "atari/tools/7800CTRL.EXE"},
        {"C:7800CTRL.EXE", 0, "atari/tools/7800CTRL.EXE"},
        {"TOLVANE.CFG", 2, "atari/tools/TOLVANE.CFG"},
        {"..\\GAME.BIN", 0, "atari/GAME.BIN"},
        {"\\GAME.BIN", 0, "atari/GAME.BIN"},
        {"C:\\GAME.BIN", 0, "atari/GAME.BIN"},
        {"C:\\TOOLS\\7800CTRL.EXE", 0, "atari/tools/7800CTRL.EXE"},
        {"D:GAME.BIN", 0, "atari/GAME.BIN"},  // every other drive stands at its root
        {"", 0, "atari/tools"},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(dos::resolve(c.dos, host), c.found) << c.dos;
        EXPECT_EQ(std::filesystem::path(host).lexically_normal(), Host(c.host).lexically_normal()) << c.dos;
    }
}

TEST_F(DosDriveMap, AStartDirectoryOnNoDriveIsRefusedAndChangesNothing) {
    Make_Dir("atari/tools");
    Make_Dir("elsewhere");
    Make_Dir("atari-not");
    Map("C=" + Host("atari").string());
    for (const char* start : {"elsewhere", "atari-not", "", "missing"}) {
        SCOPED_TRACE(start);
        const dos::Outcome refused = dos::start_in(*start ? Host(start).string() : "/");
        EXPECT_EQ(refused.error, dos::kPathNotFound);
        const std::string& error = refused.words;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(dos::current_drive(), 2);
        EXPECT_EQ(dos::current_directory(), "C:\\");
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

// A directory on the way that the host will not list is a fault of its own,
// not a missing path: the walk answers the host's error.
TEST_F(DosPaths, ADirectoryTheHostWillNotListAnswersItsError) {
    As_Nobody([this] {
        std::filesystem::permissions(Host("Roms"), std::filesystem::perms::owner_write);
        Resolved("C:\\ROMS\\SUPERM~1.A78", 5);  // only a listing finds an alias: access denied
        Resolved("C:\\ROMS\\NEW.BIN", 5);
        std::filesystem::permissions(Host("Roms"), std::filesystem::perms::owner_all);
        Resolved("C:\\ROMS\\SUPERM~1.A78", 0);
    });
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

namespace {

// The way back, for the command line: host paths to the DOS paths that name them.
TEST_F(DosPaths, HostPathsBecomeTheDosPathsThatNameThem) {
    Make_Dir("usb");
    Make_Dir("Long Folder");
    Make_File("usb/GAME.BIN");
    Make_File("Long Folder/River Raid (USA).a26");
    Make_File("ROMS/game.bin");
    std::filesystem::create_directory_symlink(Host("usb"), Host("link"));
    Map("C=" + root_.string() + ";D=" + Host("usb").string());
    using Fit = dos::HostPathFit;
    struct Case { std::string host; Fit fit; const char* dos; };
    const Case cases[] = {
        {Host("usb/GAME.BIN"), Fit::named, "D:\\GAME.BIN"},  // the drive that holds it most closely
        {Host("Long Folder/River Raid (USA).a26"), Fit::named, "C:\\LONGFO~1\\RIVERR~1.A26"},
        {Host("ROMS/game.bin"), Fit::named, "C:\\ROMS\\game.bin"},
        {Host("ROMS/new.bin"), Fit::named, "C:\\ROMS\\new.bin"},  // still to be made, as spelt
        {Host("ROMS/../usb/./GAME.BIN"), Fit::named, "D:\\GAME.BIN"},
        {Host("link/GAME.BIN"), Fit::named, "C:\\link\\GAME.BIN"},  // through a link, as listed
        {root_.string(), Fit::named, "C:\\"},
        {Host("ROMS/GAME.BIN"), Fit::no_dos_name, ""},  // game.bin answers to that name
        {Host("ROMS/a new name.bin"), Fit::no_dos_name, ""},
        {Host("NONE/X.BIN"), Fit::no_directory, ""},
        {Host("ROMS/game.bin/X.BIN"), Fit::no_directory, ""},
        {"/etc/passwd", Fit::on_no_drive, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        std::string text = "unchanged";
        EXPECT_EQ(dos::dos_path_for(c.host, text), c.fit);
        EXPECT_EQ(text, c.dos);
        if (c.fit == Fit::named) {
            std::string back;
            const uint16_t found = dos::resolve(text.c_str(), back);
            EXPECT_TRUE(found == 0 || found == dos::kFileNotFound);
            EXPECT_EQ(std::filesystem::weakly_canonical(back), std::filesystem::weakly_canonical(c.host));
        }
    }
}

}  // namespace
