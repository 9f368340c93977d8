#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "app/app_support.h"
#include "app/settings_support.h"
#include "app/settings.h"
#include "dialogs/selector.h"

namespace {

using app_test::Attr;
using app_test::Bytes;
using app_test::Text;

using settings_test::File_Of;
using settings_test::kDefaults;
using settings_test::kDefaultSettings;
using settings_test::Now;
using settings_test::Set;
using settings_test::Stored;

class SettingsFile : public app_test::Front {};

TEST_F(SettingsFile, WithoutAFileTheDefaultsStandAndAQuitWritesThe24Bytes) {
    // The quit is queued before Run starts, because Run comes back when the program has ended.
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Now(), kDefaultSettings);
    EXPECT_EQ(Read_File(cfg()), kDefaults);
}

TEST_F(SettingsFile, SavedSettingsLoadBackExactly) {
    const Stored cases[] = {
        kDefaultSettings,
        {0, 0, 2, 0, 1, 0, 1, 1, "1F", "8000", "D:\\ROMS\\*.*", 1},
        {1, 6, 3, 1, 0, 0, 0, 0, "7E", "0000", "C:\\*.*", 0},
        {1, 8, 1, 0, 0, 1, 0, 0, "00", "F000", "C:\\*.*", 0},  // the empty slot, only from a file
        {0, 3, 1, 0, 0, 1, 0, 0, "", "", "", 1},                // empty texts: a bare carriage return each
        {0, 9, 1, 0, 0, 1, 0, 0, "A", "123", "E:\\" + std::string(73, 'X') + "\\*.*", 0},
    };
    for (const Stored& s : cases) {
        SCOPED_TRACE(testing::PrintToString(s));
        Restart();
        Set(s);
        Save_Config();
        // Kept in a variable across the second Restart and then written back, so the load starts
        // from a fresh program and has to bring the values from the file, not find them left over
        // from Set.
        const Bytes file = Read_File(cfg());
        // Eight setting bytes, three carriage returns and the command line byte make 12. With
        // "00", "F000" and "C:\*.*" the file has 12 + 2 + 4 + 6 = 24 bytes.
        EXPECT_EQ(file.size(), 12 + s.bank.size() + s.address.size() + s.path.size());
        Restart();
        Write_File(cfg(), file);
        Load_Config();
        EXPECT_EQ(Now(), s);
    }
}

TEST_F(SettingsFile, EveryFieldInItsPlace) {
    // A round trip would also succeed if save and load shared the same wrong order. Comparing the
    // saved bytes with a fixed layout tests the order itself.
    Set({0, 4, 3, 1, 1, 0, 1, 0, "2B", "C0DE", "D:\\GAMES\\*.*", 1});
    Save_Config();
    EXPECT_EQ(Read_File(cfg()), File_Of({0, 4, 3, 1, 1, 0, 1, 0}, "2B", "C0DE", "D:\\GAMES\\*.*", {1}));
}

TEST_F(SettingsFile, ShortFilesLoadWhatTheyHold) {
    // What a file lacks reads as zero or as an empty text, and the range rules apply after that.
    // With two bytes, Fast Transfer becomes 0 and not its default 1, because 0 is a valid value,
    // while a port of 0 is out of range and becomes 1. A text cut off before its 0x0D keeps the
    // characters it has.
    struct Case { const char* name; Bytes file; Stored want; };
    const Case cases[] = {
        {"the last byte missing", File_Of({0, 2, 2, 0, 1, 1, 1, 1}, "3A", "1000", "C:\\*.*", {}),
         {0, 2, 2, 0, 1, 1, 1, 1, "3A", "1000", "C:\\*.*", 0}},
        {"eight bytes", {1, 6, 3, 1, 0, 0, 0, 1}, {1, 6, 3, 1, 0, 0, 0, 1, "", "", "", 0}},
        {"two bytes: a zero port takes LPT1", {0, 5}, {0, 5, 1, 0, 0, 0, 0, 0, "", "", "", 0}},
        {"empty", {}, {0, 0, 1, 0, 0, 0, 0, 0, "", "", "", 0}},
        {"cut inside Address", {1, 9, 1, 0, 0, 1, 0, 0, '1', '2', 0x0D, 'A', 'B'},
         {1, 9, 1, 0, 0, 1, 0, 0, "12", "AB", "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Write_File(cfg(), c.file);
        Load_Config();
        EXPECT_EQ(Now(), c.want);
    }
}

// A damaged value takes its own default; the values around it load as stored.
TEST_F(SettingsFile, DamagedValuesTakeTheirDefaults) {
    // Except for Dev OS, each value here differs from its default, so a load that gave up on the
    // whole file would fail the comparison.
    const Stored valid = {0, 2, 2, 0, 1, 0, 1, 1, "3A", "1000", "C:\\ROMS\\*.*", 1};
    struct Case {
        const char* name;
        int offset;  // of the byte to damage, or -1 for a text
        uint8_t byte;
        const char* bank;
        const char* address;
        Stored want;
    };
    // Copies the valid record and changes one member, so a case names just the value that falls
    // back.
    auto with = [&valid](auto change) {
        Stored s = valid;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"BankCol 2", 0, 2, "3A", "1000", with([](Stored& s) { s.col = 1; })},
        {"BankRow 10", 1, 10, "3A", "1000", with([](Stored& s) { s.row = 9; })},
        {"BankRow 255", 1, 255, "3A", "1000", with([](Stored& s) { s.row = 9; })},
        {"LPT 0", 2, 0, "3A", "1000", with([](Stored& s) { s.lpt = 1; })},
        {"LPT 4", 2, 4, "3A", "1000", with([](Stored& s) { s.lpt = 1; })},
        {"Dev OS 2", 3, 2, "3A", "1000", with([](Stored& s) { s.devos = 0; })},
        {"Double Write 0x31", 4, '1', "3A", "1000", with([](Stored& s) { s.dbl = 0; })},
        {"Fast Transfer 2", 5, 2, "3A", "1000", with([](Stored& s) { s.fast = 1; })},
        {"Read Mode 9", 6, 9, "3A", "1000", with([](Stored& s) { s.read = 0; })},
        {"Write Addr 255", 7, 255, "3A", "1000", with([](Stored& s) { s.write = 0; })},
        {"Bank of three digits", -1, 0, "123", "1000", with([](Stored& s) { s.bank = "00"; })},
        {"Bank not hexadecimal", -1, 0, "G1", "1000", with([](Stored& s) { s.bank = "00"; })},
        {"Bank with a blank", -1, 0, " 1", "1000", with([](Stored& s) { s.bank = "00"; })},
        {"Bank of one digit", -1, 0, "7", "1000", with([](Stored& s) { s.bank = "7"; })},
        {"Address of five digits", -1, 0, "3A", "12345", with([](Stored& s) { s.address = "F000"; })},
        {"Address not hexadecimal", -1, 0, "3A", "0x10", with([](Stored& s) { s.address = "F000"; })},
        {"Address in lower case", -1, 0, "3A", "beef", with([](Stored& s) { s.address = "beef"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Bytes file = File_Of({0, 2, 2, 0, 1, 0, 1, 1}, c.bank, c.address, "C:\\ROMS\\*.*", {1});
        // Offsets 0 to 7 lie in front of the texts, so they stay right whatever length the case's
        // Bank and Address have.
        if (c.offset >= 0) file[static_cast<size_t>(c.offset)] = c.byte;
        Write_File(cfg(), file);
        Load_Config();
        EXPECT_EQ(Now(), c.want);
    }
    // This byte comes after the texts, where its offset depends on their lengths, so it has a loop
    // of its own. A value other than 0 or 1 must give 0, although the valid record holds 1.
    for (uint8_t echo : {2, 0x30, 0xFF}) {
        Restart();
        Write_File(cfg(), File_Of({0, 2, 2, 0, 1, 0, 1, 1}, "3A", "1000", "C:\\ROMS\\*.*", {echo}));
        Load_Config();
        EXPECT_EQ(CommandLine, 0) << int(echo);
    }
}

// The whole program over a damaged file: the screen is drawn inside its
// table and fields.
TEST_F(SettingsFile, ADamagedFileStillGivesAWholeMainScreen) {
    // Each of the eight bytes is out of range, Bank and Address are too long, and Path and the
    // last byte are absent, so the fields checked below have to show defaults.
    Write_File(cfg(), {7, 200, 9, 5, 5, 5, 5, 5, 'Z', 'Z', 'Z', 0x0D, '1', '2', '3', '4', '5', '6', 0x0D});
    // The checks are a step of the script and so run while the main screen is up; the quit that
    // follows replaces it with the closing screen.
    host().idle(3).call([] {
        EXPECT_EQ(Text(33, 17, 6), " TEST ");
        EXPECT_EQ(Text(48, 14, 2), "->");
        EXPECT_EQ(Text(33, 19, 6), "  00  ");
        EXPECT_EQ(Text(33, 21, 6), " F000 ");
        EXPECT_EQ(Text(52, 21, 8), "  LPT1  ");
        EXPECT_EQ(Text(18, 17, 5), "  NO ");
        EXPECT_EQ(Text(39, 19, 1), " ") << "nothing past the Bank field";
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

TEST_F(SettingsFile, ALoadedDevOsSelectionIsDrawnWhereItWasSaved) {
    for (BYTE row : {6, 3}) {  // an available 7800 type, and one Dev OS would exclude
        SCOPED_TRACE(int(row));
        Restart();
        Write_File(cfg(), File_Of({1, row, 1, 1, 0, 0, 0, 0}, "00", "F000", "C:\\*.*", {0}));
        host().idle(3).call([row] {
            // Grid row 6 is screen row 11 and grid row 3 is screen row 8. The marker must stand on
            // the excluded row too: loading does not move the selection to an available type.
            EXPECT_EQ(Text(48, row + 5, 2), "->");
            EXPECT_EQ(Attr(51, 8), 0x78) << "the excluded 7800 labels are grey";
            EXPECT_EQ(Attr(52, 17), 0x38) << "the locked values are grey";
            EXPECT_EQ(Attr(18, 17), 0x3F);
        });
        Then_Quit();
        EXPECT_EQ(Run(), 0);
        // Byte 1 of the file is BankRow, so the quit has to store the selection just as it was
        // loaded.
        EXPECT_EQ(Read_File(cfg())[1], row);
    }
}

TEST_F(SettingsFile, TheEmptySlotFromAFileShowsFourBlanks) {
    Write_File(cfg(), File_Of({1, 8, 1, 0, 0, 1, 0, 0}, "00", "F000", "C:\\*.*", {0}));
    host().idle(3).call([] {
        EXPECT_EQ(Text(33, 17, 6), "      ");
        // Grid row 8 is screen row 8 + 5 = 13. The marker is drawn even beside the slot that has
        // no label.
        EXPECT_EQ(Text(48, 13, 2), "->");
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
}

TEST_F(SettingsFile, LoadedOnceAtStartAndSavedOnceAtQuit) {
    Write_File(cfg(), File_Of({0, 1, 2, 0, 0, 1, 0, 0}, "00", "F000", "C:\\*.*", {0}));
    host().idle(3).call([this] {
        EXPECT_EQ(LPT, 2);
        // Changed behind the program's back: it is neither re-read nor written before the quit.
        Write_File(cfg(), kDefaults);
    });
    // The click moves the port on by one. The 2 held in memory becomes 3; had the program taken
    // LPT1 from the replaced file, the click would have given 2.
    host().move(50, 21).press().release();
    host().idle(3).call([this] {
        EXPECT_EQ(LPT, 3);
        EXPECT_EQ(Read_File(cfg()), kDefaults);
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    // Equal to the file loaded at the start except for the port, so the defaults written in
    // between leave no trace.
    EXPECT_EQ(Read_File(cfg()), File_Of({0, 1, 3, 0, 0, 1, 0, 0}, "00", "F000", "C:\\*.*", {0}));
}

// The new settings are written beside the old file first: when that cannot
// be done, the old file stays whole and the quit goes on.
TEST_F(SettingsFile, AFailedSaveKeepsTheOldFile) {
    const Bytes old = File_Of({0, 4, 2, 0, 0, 1, 0, 0}, "11", "2222", "C:\\*.*", {0});
    Write_File(cfg(), old);
    std::filesystem::create_directory(dir_ / "TOLVANE.NEW");  // the new file cannot be created
    // Takes the port from 2 to 3, so a save that got through would show in the third byte. Memory
    // keeps the new value although the file does not.
    host().move(50, 21).press().release();
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(LPT, 3);
    EXPECT_EQ(Read_File(cfg()), old);
}

// The disk fills up half way through the new file: the old one stays whole.
TEST_F(SettingsFile, ASaveCutShortKeepsTheOldFile) {
    const Bytes old = File_Of({0, 4, 2, 0, 0, 1, 0, 0}, "11", "2222", "C:\\*.*", {0});
    Write_File(cfg(), old);
    // The full file would need 12 + 2 + 4 + 6 = 24 bytes, so a limit of 10 stops the write right
    // after the Bank text, before its carriage return.
    LPT = 3;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the save can handle.
    void (*const was)(int) = ::signal(SIGXFSZ, SIG_IGN);
    // Copied from the present limits so that the hard limit stays as it is; an ordinary user could
    // not raise that one again.
    rlimit small = before;
    small.rlim_cur = 10;  // room for the eight bytes and two more
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, test reports written to a file included, so it is
    // lifted right after this call.
    Save_Config();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, was);
    EXPECT_EQ(Read_File(cfg()), old);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "TOLVANE.NEW")) << "the half-written file is removed";
}

// Mode 0444 says nobody writes the file: the superuser's save skips it too.
TEST_F(SettingsFile, AFileOfMode0444IsLeftAsItIsWhoeverSaves) {
    const Bytes old = File_Of({0, 4, 2, 0, 0, 1, 0, 0}, "11", "2222", "C:\\*.*", {0});
    Write_File(cfg(), old);
    ::chmod(cfg().c_str(), 0444);
    // Makes memory differ from the file, so a save that went through can be told from a skipped
    // one. Permission bits do not stop root from writing, so for root the save itself has to heed
    // the mode.
    LPT = 3;
    Save_Config();
    EXPECT_EQ(Read_File(cfg()), old);
}

// A settings file the user made read-only stays as it is: it could not be
// created anew, so the save is skipped like any other that cannot be made.
TEST_F(SettingsFile, AReadOnlyFileIsLeftAsItIs) {
    const Bytes old = File_Of({0, 4, 2, 0, 0, 1, 0, 0}, "11", "2222", "C:\\*.*", {0});
    Write_File(cfg(), old);
    ::chmod(cfg().c_str(), 0444);
    LPT = 3;
    // The file's permission bits bind an ordinary user, so in that case the save can be called
    // directly.
    if (::geteuid() != 0) {
        Save_Config();
    } else {
        // Root may write anything: save as a user to whom the file is read-only.
        ::chmod(dir_.c_str(), 0777);
        // Giving up root cannot be taken back, so it is done in a child process, which has its own
        // copy of the globals with LPT at 3. The folder is now open to every user, which leaves
        // the file's own mode to stop the save.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process has no right to change it.
            // Leaving through _exit keeps the child from running on into the remaining tests and
            // from flushing copied output buffers; code 2 tells the parent that the switch failed.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            Save_Config();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Without this check, a child that never reached Save_Config would leave the file
        // untouched and the test would pass for the wrong reason.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(Read_File(cfg()), old);
}

TEST_F(SettingsFile, ASaveLeavesNoOtherFileBehind) {
    // The second: the new file is written, but a directory holds the name it
    // would take, so the rename is refused.
    for (const bool name_taken_by_a_directory : {false, true}) {
        SCOPED_TRACE(name_taken_by_a_directory ? "rename refused" : "plain save");
        Restart();
        // A plain file cannot be renamed over a directory, so the finished new file is left over
        // and the save has to delete it.
        if (name_taken_by_a_directory) std::filesystem::create_directory(cfg());
        Then_Quit();
        EXPECT_EQ(Run(), 0);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // The list is the same for both runs, though in the second the name belongs to the
        // directory. With a single entry expected, the iterator's unspecified order does not
        // matter.
        EXPECT_EQ(names, std::vector<std::string>{"TOLVANE.CFG"});
    }
}

// Whatever holds the name TOLVANE.NEW before the save (left by a crash, or
// planted by someone else) is removed, never written through: the new file is
// created afresh, and TOLVANE.CFG ends a plain file of the settings.
TEST_F(SettingsFile, TheSaveNeverWritesThroughWhatHoldsTheNewFilesName) {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place;
    // afterwards it holds the real path.
    char pattern[] = "/tmp/tolvane-elsewhere-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path elsewhere = pattern;
    const Bytes precious = {'k', 'e', 'e', 'p'};
    struct Case {
        const char* name;
        // Puts something under the new file's name before the save. The second folder holds the
        // link targets, which must come out unchanged.
        void (*plant)(const std::filesystem::path& new_file, const std::filesystem::path& elsewhere);
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [](const std::filesystem::path& n, const std::filesystem::path& e) {
             std::filesystem::create_symlink(e / "victim", n);
         }},
        {"a dangling link", [](const std::filesystem::path& n, const std::filesystem::path& e) {
             // The target does not exist, so opening the link to create a file would make one
             // appear in the other folder.
             std::filesystem::create_symlink(e / "created", n);
         }},
        {"a link to a directory", [](const std::filesystem::path& n, const std::filesystem::path& e) {
             std::filesystem::create_directory_symlink(e / "folder", n);
         }},
        {"a stale file longer than the settings", [](const std::filesystem::path& n, const std::filesystem::path&) {
             // 100 bytes against the 24 of the default settings: writing over them without cutting
             // the file short would leave 76 old bytes at its end.
             std::ofstream(n, std::ios::binary) << std::string(100, 'x');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::error_code ignored;
        // This folder is the test's own, so its contents are put back by hand for each case. The
        // overload with an error code reports a failure there instead of throwing.
        std::filesystem::remove_all(elsewhere / "created", ignored);
        std::filesystem::create_directories(elsewhere / "folder");
        Write_File(elsewhere / "victim", precious);
        c.plant(dir_ / "TOLVANE.NEW", elsewhere);
        Save_Config();
        EXPECT_EQ(Read_File(elsewhere / "victim"), precious);
        // symlink_status looks at the name itself and does not follow a link. The same matters for
        // TOLVANE.NEW below, where a dangling link would otherwise look like no file.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere / "created")));
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "folder"));
        // Had the save written through the link and then renamed it, TOLVANE.CFG would now be a
        // link, which this status does not report as a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(cfg())));
        EXPECT_EQ(Read_File(cfg()), kDefaults);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ / "TOLVANE.NEW")));
    }
    std::filesystem::remove_all(elsewhere);
}

TEST_F(SettingsFile, AFileThatCannotBeOpenedKeepsTheDefaults) {
    for (const char* way : {"a directory of that name", "held open by another program"}) {
        SCOPED_TRACE(way);
        Restart();
        if (std::strcmp(way, "a directory of that name") == 0) {
            std::filesystem::create_directory(cfg());
        } else {
            // Loading this file would give LPT 3, BankRow 0 and an empty Bank, so the checks below
            // would notice it.
            Write_File(cfg(), {0, 0, 3, 0, 0, 0, 0, 0});
            platform::dos::Handle held = 0;
            // The handle stays open while Load_Config runs, so that its own attempt to open the
            // file is refused.
            ASSERT_EQ(platform::dos::open("C:\\TOLVANE.CFG", 2, held), 0);
        }
        LPT = 2;  // to see that nothing is taken from it, not even zeros
        Load_Config();
        EXPECT_EQ(LPT, 2);
        EXPECT_EQ(BankRow, 9);
        EXPECT_STREQ(Bank, "00");
        // A refused open must not leave a handle number behind.
        EXPECT_EQ(File_Handle, 0);
    }
}

}  // namespace
