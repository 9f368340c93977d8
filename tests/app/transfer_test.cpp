#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/app_support.h"
#include "platform/dos/exec_fixture.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "console/screen.h"
#include "dialogs/emulator.h"
#include "dialogs/selector.h"
#include "platform/keymap.h"
#include "rom/rom.h"
#include "support/rom_images.h"
#include "support/scoped_env.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "system/files.h"
#include "support/version_text.h"

namespace {

namespace keys = platform::keys;
using app_test::Attr;
using app_test::Ch;
using app_test::Text;

// The defaults are LPT1, fast on and everything else off, which gives "-f -tSEND " plus the path
// for a send. The tables fill this struct by position, so the order of the members matters: {2, 0,
// 0, 1, 0, "1F"} means port 2, slow, no double write, read mode on, write mode off, bank 1F, with
// address and type left at their defaults.
struct Settings {
    BYTE lpt = 1, fast = 1, dbl = 0, read = 0, write = 0;
    const char* bank = "00";
    const char* address = "F000";
    const char* type = "TEST";
};

// Copies one case into the globals that Build_Command and Run_Transfer read. The strings are
// copied without a length check, so a case has to stay within the program's own buffers.
// CommandLine is not set here; a test that depends on the echo sets it itself.
void Apply(const Settings& s, BYTE action, const char* path, const char* name) {
    LPT = s.lpt;
    fast_transfert = s.fast;
    double_bank = s.dbl;
    ReadMode = s.read;
    WriteMode = s.write;
    std::strcpy(Bank, s.bank);
    std::strcpy(Address, s.address);
    std::strcpy(BankModeName, s.type);
    // 1 is a dump and 2 is a send; the table below also expects 0 and 7 to compose the same tail
    // as a send.
    TolvaneCtrl = action;
    std::strcpy(File_Path, path);
    std::strcpy(File_Name, name);
}

// The DOS path the selector's choice of `name` in `path` gives.
std::string Chosen(const char* path, const char* name) { return std::string(path) + "\\" + name; }

TEST(CommandTail, EveryPieceInItsPlace) {
    struct Case {
        const char* name;
        Settings s;
        BYTE action;
        const char* path;
        const char* file;
        const char* tail;
    };
    const Case cases[] = {
        {"send with the defaults", {}, 2, "C:\\ROMS", "GAME.BIN", "-f -tSEND C:\\ROMS\\GAME.BIN"},
        {"dump with the defaults", {}, 1, "C:\\DUMPS", "CART.BIN", "-f -tTEST C:\\DUMPS\\CART.BIN"},
        {"dump in Bank mode, LPT2, slow", {2, 0, 0, 1, 0, "1F", "F000", "26F6"}, 1, "C:", "X.BIN",
         "-l2 -n1F -wF000 -t26F6 C:\\X.BIN"},
        {"send with Double Write and a custom address on LPT3", {3, 1, 1, 0, 1, "00", "1000"}, 2, "D:\\A", "B.BIN",
         "-l3 -f -d -w1000 -tSEND D:\\A\\B.BIN"},
        {"LPT1 and slow: a send starts with -t", {1, 0}, 2, "C:", "A.BIN", "-tSEND C:\\A.BIN"},
        {"LPT1 and slow: a dump starts with -t", {1, 0, 0, 0, 0, "00", "F000", "7832"}, 1, "C:", "A.BIN",
         "-t7832 C:\\A.BIN"},
        {"LPT1 and slow: a Bank dump starts with -n", {1, 0, 0, 1}, 1, "C:", "A.BIN", "-n00 -wF000 -tTEST C:\\A.BIN"},
        {"LPT1 and slow: Double Write starts with -d", {1, 0, 1}, 2, "C:", "A.BIN", "-d -tSEND C:\\A.BIN"},
        {"LPT1 and slow: a custom address starts with -w", {1, 0, 0, 0, 1, "00", "ABCD"}, 2, "C:", "A.BIN",
         "-wABCD -tSEND C:\\A.BIN"},
        {"Double Write and Write Addr do nothing to a dump", {2, 1, 1, 0, 1, "00", "1234", "262K"}, 1, "C:", "A.BIN",
         "-l2 -f -t262K C:\\A.BIN"},
        {"Read Mode Bank does nothing to a send", {1, 1, 0, 1, 0, "7F"}, 2, "C:", "A.BIN", "-f -tSEND C:\\A.BIN"},
        {"a send never names the selected type", {1, 1, 0, 0, 0, "00", "F000", "26E0"}, 2, "C:", "A.BIN",
         "-f -tSEND C:\\A.BIN"},
        {"a dump names the type whatever the file says", {1, 1, 0, 0, 0, "00", "F000", "78SG"}, 1, "C:", "PITFALL2.A26",
         "-f -t78SG C:\\PITFALL2.A26"},
        {"no action counts as a send", {}, 0, "C:", "A.BIN", "-f -tSEND C:\\A.BIN"},
        {"an unknown action counts as a send", {}, 7, "C:", "A.BIN", "-f -tSEND C:\\A.BIN"},
        {"the chosen name goes in unchecked", {}, 2, "C:\\ROMS", "", "-f -tSEND C:\\ROMS\\"},
        {"empty Bank and Address from a damaged file", {1, 0, 0, 1, 0, "", ""}, 1, "C:", "A.BIN", "-n -w -tTEST C:\\A.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh_Program();
        Apply(c.s, c.action, c.path, c.file);
        EXPECT_EQ(Build_Command(Chosen(c.path, c.file).c_str()), 1);
        EXPECT_STREQ(COMMAND, c.tail);
    }
}

// The tail is composed in room for the system's 126 characters, so a deep
// directory no longer cuts the name off; beyond that nothing is launched.
TEST(CommandTail, LongDirectoriesUpToTheSystemsLimit) {
    const std::string dir70 = "C:\\" + std::string(67, 'D');  // 70 characters
    struct Case { int name_len; BYTE fits; };
    // "-l2 -n1F -wF000 -t26F6 " is 23 characters, the backslash one more.
    const Case cases[] = {{8, 1}, {32, 1}, {33, 0}, {56, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_len);
        Fresh_Program();
        const std::string name(static_cast<size_t>(c.name_len), 'N');
        Apply({2, 0, 0, 1, 0, "1F", "F000", "26F6"}, 1, dir70.c_str(), name.c_str());
        const std::string whole = "-l2 -n1F -wF000 -t26F6 " + dir70 + "\\" + name;
        EXPECT_EQ(Build_Command(Chosen(dir70.c_str(), name.c_str()).c_str()), c.fits);
        if (c.fits == 1) {
            EXPECT_EQ(std::string(COMMAND), whole);
        } else {
            EXPECT_EQ(std::string(COMMAND), whole.substr(0, 126));
        }
        EXPECT_LE(std::strlen(COMMAND), 126u);
    }
}

class TransferScreen : public app_test::Front {
public:
    using app_test::Front::dir_;
    using app_test::Front::host;
    using app_test::Front::Write_File;

protected:
    void SetUp() override {
        app_test::Front::SetUp();
        ::setenv("FIXTURE_TOOL_LOG", Record_Path().c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"FIXTURE_TOOL_LOG", "FIXTURE_TOOL_OUTPUT", "FIXTURE_TOOL_LINES", "FIXTURE_TOOL_EXIT",
                                 "FIXTURE_TOOL_SIGNAL", "FIXTURE_TOOL_DUMP"})
            ::unsetenv(name);
        std::error_code ignored;
        std::filesystem::remove(Record_Path(), ignored);
        app_test::Front::TearDown();
    }
    // Outside the drive, so that a Restart() does not remove it.
    std::string Record_Path() const { return dir_.string() + ".record"; }

public:
    // The fixture transfer tool as 7800CTRL.EXE in the start directory.
    void Install_Tool() {
        // Overwriting lets a test install the tool again on a drive that already has one, as the
        // loop over special files does. The mode is set afterwards so that the copy can be
        // executed whatever mode the source file had.
        const std::filesystem::path target = dir_ / "7800CTRL.EXE";
        std::filesystem::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", target,
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(target.c_str(), 0755);
    }
    // The tail the tool received as its one argument; "(not run)" when it never ran.
    std::string Tool_Tail() const {
        // A started program has its own name as argument 0, so a tail passed whole makes two
        // arguments. Any other count fails the test here and returns an empty string, which also
        // differs from "(not run)".
        const std::vector<std::string> args = Tool_Arguments();
        if (args.empty()) return "(not run)";
        EXPECT_EQ(args.size(), 2u) << "the tail arrives as one argument";
        return args.size() == 2 ? args[1] : "";
    }
    // Reads the entries of the form argv[1]=3:abc from the record. Here the equals sign is at 7
    // and the colon at 9, so the length is 3, the value is the three characters from 10 on, and
    // the search goes on at 13. Going by the length lets an argument contain colons, line ends or
    // even "argv[" itself. A record that is not there reads as empty text and gives an empty list.
    std::vector<std::string> Tool_Arguments() const {
        std::ifstream in(Record_Path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        std::vector<std::string> args;
        for (size_t at = text.find("argv["); at != std::string::npos; at = text.find("argv[", at)) {
            const size_t eq = text.find('=', at);
            const size_t colon = text.find(':', eq);
            const size_t length = std::stoul(text.substr(eq + 1, colon - eq - 1));
            args.push_back(text.substr(colon + 1, length));
            at = colon + 1 + length;
        }
        return args;
    }
};

// The prompt comes four rows below the row where the output stopped. With the echo, rows 0 and 1
// are taken and the cursor is on row 2, so the prompt is on row 6; without it the cursor is still
// on row 0, which gives row 4.
TEST_F(TransferScreen, EchoThenPromptBelow) {
    struct Case { BYTE echo; int prompt_row; };
    for (const Case& c : {Case{1, 6}, Case{0, 4}}) {
        SCOPED_TRACE(int(c.echo));
        Restart();
        Install_Tool();
        ::setenv("FIXTURE_TOOL_OUTPUT", "", 1);  // a tool that prints nothing and succeeds
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "GAME.BIN", {1});
        // Fills all 80 by 25 cells, two bytes each for character and attribute, with a value that
        // the checks below do not expect, so any cell that was not cleared shows up.
        for (int i = 0; i < 4000; ++i) platform::pc().video.page(0)[i] = 0x5A;
        Apply({}, 2, "C:\\ROMS", "GAME.BIN");
        CommandLine = c.echo;
        // The pause waits for a key, so one has to be queued before Run_Transfer is called.
        host().key(keys::for_char('x'));
        DOS_Curs_Off();  // as the main screen leaves it
        Run_Transfer();
        const std::string echo = "7800CTRL.EXE -f -tSEND C:\\ROMS\\GAME.BIN";
        if (c.echo == 1) {
            EXPECT_EQ(Text(0, 0, static_cast<int>(echo.size())), echo);
            for (size_t i = 0; i < echo.size(); ++i) EXPECT_EQ(Attr(static_cast<int>(i), 0), 0x0F);
            const std::string host_file = "GAME.BIN, 1 byte, 262K";  // under the echo, the host's file
            // Comparing the full width with blanks after the text also proves that nothing of the
            // old fill is left on the row.
            EXPECT_EQ(Text(0, 1, 80), host_file + std::string(80 - host_file.size(), ' '));
            for (size_t i = 0; i < host_file.size(); ++i) EXPECT_EQ(Attr(static_cast<int>(i), 1), 0x0F);
        } else {
            EXPECT_EQ(Text(0, 0, 80), std::string(80, ' '));
        }
        EXPECT_EQ(Text(0, c.prompt_row, 56), std::string(25, ' ') + "*** Press a Key to Continue ***");
        // The prompt is 31 characters long and starts in column 25, so it covers columns 25 to 55.
        for (int col = 25; col < 56; ++col) EXPECT_EQ(Attr(col, c.prompt_row), 0x8F) << "blinking white on black";
        EXPECT_EQ(Ch(0, 24), ' ');
        EXPECT_EQ(Attr(79, 24), 0x0F) << "the screen was cleared white on black";
        // A line end follows the prompt, so the cursor rests one row below it.
        EXPECT_EQ(platform::pc().video.cursor(0).row, c.prompt_row + 1);
        EXPECT_FALSE(platform::pc().video.cursor_visible()) << "stays hidden";
    }
}

// The tail would be 151 characters: 10 for "-f -tSEND ", 80 for the directory, 1 for the backslash
// and 60 for the name.
TEST_F(TransferScreen, AnOverLongTailIsNotLaunched) {
    const std::string dir = "C:\\" + std::string(77, 'D');
    const std::string name(60, 'N');
    Apply({}, 2, dir.c_str(), name.c_str());
    CommandLine = 1;
    Error = 0;
    host().key(keys::Enter);
    Run_Transfer();
    EXPECT_EQ(Error, 0) << "nothing was launched";
    const std::string line = Text(0, 0, 80);
    // Only the limit itself is looked for, so the message can be reworded without touching this
    // test.
    EXPECT_NE(line.find("126"), std::string::npos) << line;
    EXPECT_EQ(Text(0, 1, 80), std::string(80, ' ')) << "one line, no cut command echoed";
    EXPECT_EQ(Text(25, 5, 31), "*** Press a Key to Continue ***");
}

// Neither the tool nor A.BIN exists on this drive, so nothing is run, but the pause comes all the
// same. The keys are pushed straight into the emulated buffer, which lets the test count what is
// left in it afterwards.
TEST_F(TransferScreen, ThePauseTakesExactlyOneKeyWithoutEmptyingTheBuffer) {
    Apply({}, 2, "C:", "A.BIN");
    // Typed while the tool ran: the first ends the pause, the second stays.
    platform::pc().keyboard.push(keys::for_char('a'));
    platform::pc().keyboard.push(keys::for_char('b'));
    Run_Transfer();
    EXPECT_EQ(platform::pc().keyboard.count(), 1);
    EXPECT_EQ(platform::pc().keyboard.peek().ch, 'b');
}

// The road of one transfer: the choice in the selector, the tool run with
// the composed tail, its output under the echo, the prompt, the main screen back.
TEST_F(TransferScreen, SendFileRunsTheToolWithTheTailAndComesBack) {
    Install_Tool();
    ::setenv("FIXTURE_TOOL_OUTPUT", "Sending\\r\\n", 1);
    std::filesystem::create_directory(dir_ / "ROMS");
    Write_File(dir_ / "ROMS" / "GAME.BIN", {1, 2, 3});
    CommandLine = 1;
    host().type("s").idle(2);
    host().type("P").idle(2).key(keys::F(1)).type("C:\\ROMS\\GAME.BIN").key(keys::Enter).idle(2).type("O");
    host().idle(2).call([this] {
        EXPECT_EQ(Text(0, 0, 39), "7800CTRL.EXE -f -tSEND C:\\ROMS\\GAME.BIN");
        EXPECT_EQ(Text(0, 1, 24), "GAME.BIN, 3 bytes, 262K ");
        EXPECT_EQ(Text(0, 2, 7), "Sending");
        EXPECT_EQ(Text(25, 7, 31), "*** Press a Key to Continue ***");
        EXPECT_FALSE(platform::pc().mouse.visible()) << "no pointer over the tool's output";
        EXPECT_FALSE(std::filesystem::exists(cfg())) << "a transfer saves nothing";
    });
    host().type("x").idle(3).call([] {
        EXPECT_EQ(Text(6, 0, Title_Width()), Title_Text());
        EXPECT_EQ(TolvaneCtrl, 0);
        EXPECT_TRUE(platform::pc().mouse.visible());
        EXPECT_EQ(platform::pc().mouse.x(), 45 * 8);
    });
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(platform::pc().mouse.counter(), -1) << "every show of the pointer was matched by a hide";
    EXPECT_EQ(Tool_Tail(), "-f -tSEND C:\\ROMS\\GAME.BIN");
    const app_test::Bytes saved = Read_File(cfg());
    EXPECT_EQ(std::string(saved.begin() + 16, saved.end() - 2), "C:\\ROMS\\*.*") << "the selector opens there next";
}

// a sends the file last sent or dumped again, without the selector: the
// tool gets the tail of the first send, and the settings as they are now.
TEST_F(TransferScreen, SendAgainRunsTheToolWithTheSameTail) {
    Install_Tool();
    std::filesystem::create_directory(dir_ / "ROMS");
    Write_File(dir_ / "ROMS" / "GAME.BIN", {1, 2, 3});
    std::string first, again, after_cancel, with_fast_off, dumped, after_dump;
    // Makes a step that keeps the tail of the latest run and then deletes the record, so that a
    // later step whose tool did not start yields "(not run)" and not the tail from before. The
    // target is held by reference and filled during Run(), so it has to outlive that call.
    auto take_tail = [this](std::string& into) {
        return [this, &into] {
            into = Tool_Tail();
            std::filesystem::remove(Record_Path());
        };
    };
    // 0xC9 is the double-line upper left corner of the DOS character set, expected at column 16,
    // row 3 when the selector is open.
    auto no_selector = [] { EXPECT_NE(Ch(16, 3), 0xC9) << "no selector"; };
    host().type("s").idle(2);
    host().type("P").idle(2).key(keys::F(1)).type("C:\\ROMS\\GAME.BIN").key(keys::Enter).idle(2).type("O");
    host().idle(2).call(take_tail(first));
    host().type("x").idle(3);
    host().type("a").idle(2).call(no_selector).call(take_tail(again));
    host().type("x").idle(3);
    // A cancelled choice forgets nothing.
    host().type("s").idle(2).key(keys::Esc).idle(3);
    host().type("a").idle(2).call(take_tail(after_cancel));
    host().type("x").idle(3);
    // F3 turns the fast setting off and nothing turns it on again, so the dump and the last send
    // below have no -f either.
    host().key(keys::F(3)).idle(1).type("a").idle(2).call(take_tail(with_fast_off));
    host().type("x").idle(3);
    // A dump's file is the one sent next.
    host().type("c").idle(2);
    host().type("P").idle(2).key(keys::F(1)).type("C:\\ROMS\\DUMP.BIN").key(keys::Enter).idle(2).type("O");
    host().idle(2).call(take_tail(dumped));
    // What a tool that dumps leaves behind: a send needs a file that is there.
    host().call([this] { Write_File(dir_ / "ROMS" / "DUMP.BIN", {9}); });
    host().type("x").idle(3);
    // The capital letter works like the small one. The file is the dump's, but the action is a
    // send again, so -tTEST becomes -tSEND.
    host().type("A").idle(2).call(no_selector).call(take_tail(after_dump));
    host().type("x").idle(3);
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(first, "-f -tSEND C:\\ROMS\\GAME.BIN");
    EXPECT_EQ(again, first);
    EXPECT_EQ(after_cancel, first);
    EXPECT_EQ(with_fast_off, "-tSEND C:\\ROMS\\GAME.BIN");
    EXPECT_EQ(dumped, "-tTEST C:\\ROMS\\DUMP.BIN");
    EXPECT_EQ(after_dump, "-tSEND C:\\ROMS\\DUMP.BIN");
}

// The build writes a new version beside the one sent, sorting before it: a
// sends the file it sent, whatever the directory now holds, and once that
// file is gone it sends nothing and says so.
TEST_F(TransferScreen, SendAgainSendsTheSameHostFileAfterNewFilesAppear) {
    // Short names follow the sorted listing: with v1 and v2 present, MYGAME~2.BIN is v2. Once v0
    // is added, the same short name belongs to v1, so sending again by the short name alone would
    // pick the wrong file.
    Install_Tool();
    std::filesystem::create_directory(dir_ / "ROMS");
    Write_File(dir_ / "ROMS" / "mygame v1.bin", {1});
    Write_File(dir_ / "ROMS" / "mygame v2.bin", {2});
    struct Sent {
        std::string tail, file;
    };
    std::vector<Sent> sent;
    auto take = [this, &sent] {
        // The record also holds the host path that the tool was told, which is needed here because
        // the tail has the same text whichever host file is meant. Without a record the values are
        // not looked up at all.
        const exec_fixture::Record r = exec_fixture::read_record(Record_Path());
        sent.push_back({Tool_Tail(), r.exists ? r.values.at("tolvane_file") : "(not run)"});
        std::filesystem::remove(Record_Path());
    };
    std::string said;
    host().type("s").idle(2);
    host().type("P").idle(2).key(keys::F(1)).type("C:\\ROMS\\MYGAME~2.BIN").key(keys::Enter).idle(2).type("O");
    host().idle(2).call(take);
    host().call([this] { Write_File(dir_ / "ROMS" / "mygame v0.bin", {0}); });
    host().type("x").idle(3);
    host().type("a").idle(2).call(take);
    // With v2 gone, v0 and v1 remain and MYGAME~2.BIN still names a file, namely v1. The third
    // send must therefore refuse because its own host file is missing, not because the short name
    // leads nowhere.
    host().call([this] { std::filesystem::remove(dir_ / "ROMS" / "mygame v2.bin"); });
    host().type("x").idle(3);
    // The message has to be copied while it is on the screen, since the main screen is drawn over
    // it after the next key.
    host().type("a").idle(2).call(take).call([&said] { said = Text(0, 0, 80); });
    host().type("x").idle(3);
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    const std::string v2 = (dir_ / "ROMS" / "mygame v2.bin").string();
    // Stops the test here if a step was not played, because the lines below index into the list.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].tail, "-f -tSEND C:\\ROMS\\MYGAME~2.BIN");
    EXPECT_EQ(sent[0].file, v2);
    EXPECT_EQ(sent[1].tail, sent[0].tail);
    EXPECT_EQ(sent[1].file, v2) << "not mygame v1.bin, which sorts second now";
    EXPECT_EQ(sent[2].tail, "(not run)");
    const std::string line = "C:\\ROMS\\MYGAME~2.BIN is no longer there: nothing was sent.";
    EXPECT_EQ(said, line + std::string(80 - line.size(), ' '));
}

rom_images::Image Tigervision();

// a sends the file of the last transfer that ran: a dump or a send declined
// at its question, or one that named no file, leaves it where it was.
TEST_F(TransferScreen, SendAgainSendsOnlyWhatATransferThatRanTook) {
    struct Case {
        const char* what;
        const char* action;  // s or c
        const char* file;
        const char* answer;  // the key at the question, or at the prompt
    };
    const Case cases[] = {
        {"a dump declined at Replace it?", "c", "C:\\BACK.BIN", "n"},
        {"a send declined at Send it anyway?", "s", "C:\\ROMS\\MINER.BIN", "n"},
        {"a send of a name that names no file", "s", "C:\\ROMS\\NONE.BIN", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::filesystem::remove(Record_Path());
        Install_Tool();
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "GAME.BIN", {1, 2, 3});
        Write_File(dir_ / "ROMS" / "MINER.BIN", Tigervision());
        Write_File(dir_ / "BACK.BIN", {7});
        std::string first, declined, again;
        auto take_tail = [this](std::string& into) {
            return [this, &into] {
                into = Tool_Tail();
                std::filesystem::remove(Record_Path());
            };
        };
        host().type("s").idle(2);
        host().type("P").idle(2).key(keys::F(1)).type("C:\\ROMS\\GAME.BIN").key(keys::Enter).idle(2).type("O");
        host().idle(2).call(take_tail(first));
        host().type("x").idle(3);
        host().type(c.action).idle(2);
        host().type("P").idle(2).key(keys::F(1)).type(c.file).key(keys::Enter).idle(2).type("O");
        host().idle(2).type(c.answer).idle(3).call(take_tail(declined));
        host().type("a").idle(2).call(take_tail(again));
        host().type("x").idle(3);
        Then_Quit();
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(first, "-f -tSEND C:\\ROMS\\GAME.BIN");
        EXPECT_EQ(declined, "(not run)");
        EXPECT_EQ(again, first) << "not " << c.file;
        EXPECT_EQ(Read_File(dir_ / "BACK.BIN"), (app_test::Bytes{7}));
    }
}

TEST_F(TransferScreen, ThePromptFollowsWhateverTheToolPrinted) {
    Install_Tool();
    ::setenv("FIXTURE_TOOL_LINES", "30", 1);
    Apply({3, 0, 0, 1, 0, "1F", "F000", "78SG"}, 1, "C:", "DUMP.BIN");
    host().key(keys::Enter);
    Run_Transfer();
    EXPECT_EQ(Tool_Tail(), "-l3 -n1F -wF000 -t78SG C:\\DUMP.BIN");
    // The last line of the tool, the line that says no dump was made, then the prompt.
    EXPECT_EQ(Text(0, 17, 7), "Line 30");
    EXPECT_EQ(Text(0, 18, 27), "7800CTRL.EXE wrote no dump:");
    EXPECT_EQ(Text(0, 23, 56), std::string(25, ' ') + "*** Press a Key to Continue ***");
    EXPECT_EQ(Attr(25, 23), 0x8F);
}

// A tail past 80 characters reaches the tool whole up to the system's 126;
// one character more and the tool is not started at all.
TEST_F(TransferScreen, LongTailsReachTheToolWholeOrNotAtAll) {
    // A dump is used because its file need not exist; a send of a missing file would be refused
    // whatever its length.
    const std::string dir = "C:\\" + std::string(67, 'D');
    struct Case { size_t name_len; bool runs; };
    for (const Case& c : {Case{8, true}, Case{32, true}, Case{33, false}}) {
        SCOPED_TRACE(c.name_len);
        Restart();
        Install_Tool();
        // The record survives Restart(), so without this the case that must not run would read the
        // tail of the case before it.
        std::filesystem::remove(Record_Path());
        const std::string name(c.name_len, 'N');
        Apply({2, 0, 0, 1, 0, "1F", "F000", "26F6"}, 1, dir.c_str(), name.c_str());
        host().key(keys::Enter);
        Run_Transfer();
        EXPECT_EQ(Tool_Tail(), c.runs ? "-l2 -n1F -wF000 -t26F6 " + dir + "\\" + name : "(not run)");
    }
}

// Only a tool that ran and ended with status 0 gets the plain prompt; every
// other ending is said in one bright red line before it.
TEST_F(TransferScreen, WhatWentWrongIsSaidBeforeThePrompt) {
    struct Case {
        const char* name;
        void (*prepare)(TransferScreen&);
        std::string line;  // from the row after the tool's output, on as many rows as it takes
        int row;
    };
    const Case cases[] = {
        {"no tool", [](TransferScreen&) {},
         "7800CTRL.EXE was not found in C:\\ (" + dir_.string() + "): put it there, or set TOLVANE_TOOL", 0},
        {"TOLVANE_TOOL names no file",
         [](TransferScreen& t) { Transfer_Tool_At((t.dir_ / "tools" / "flash").c_str(), "TOLVANE_TOOL"); },
         "TOLVANE_TOOL names " + (dir_ / "tools" / "flash").string() + ", which was not found", 0},
        {"a long path crosses the edge of the screen",
         [](TransferScreen& t) {
             Transfer_Tool_At((t.dir_ / "tools" / "the-flash-tool-with-a-long-name.sh").c_str(), "TOLVANE_TOOL");
         },
         "TOLVANE_TOOL names " + (dir_ / "tools" / "the-flash-tool-with-a-long-name.sh").string() + ", which was not found", 0},
        {"TOLVANE_TOOL names a directory",
         [](TransferScreen& t) {
             std::filesystem::create_directory(t.dir_ / "tools");
             Transfer_Tool_At((t.dir_ / "tools").c_str(), "TOLVANE_TOOL");
         },
         "TOLVANE_TOOL names " + (dir_ / "tools").string() + ", which could not be started: a directory", 0},
        {"not executable",
         [](TransferScreen& t) {
             t.Install_Tool();
             ::chmod((t.dir_ / "7800CTRL.EXE").c_str(), 0644);
         },
         "7800CTRL.EXE could not be started: not executable", 0},
        {"a directory", [](TransferScreen& t) { std::filesystem::create_directory(t.dir_ / "7800CTRL.EXE"); },
         "7800CTRL.EXE could not be started: a directory", 0},
        {"a DOS program and no emulator",
         [](TransferScreen& t) {
             t.Write_File(t.dir_ / "7800CTRL.EXE", {'M', 'Z', 0x90, 0});
             Exec_Dos_Emulator("/nonexistent/dosbox", "TOLVANE_DOS");
         },
         "7800CTRL.EXE could not be started: a DOS program, and TOLVANE_DOS names /nonexistent/dosbox, which was not "
         "found", 0},
        {"status 3",
         [](TransferScreen& t) {
             t.Install_Tool();
             ::setenv("FIXTURE_TOOL_EXIT", "3", 1);
         },
         "7800CTRL.EXE ended with status 3", 1},
        {"a signal",
         [](TransferScreen& t) {
             t.Install_Tool();
             ::setenv("FIXTURE_TOOL_SIGNAL", "15", 1);
         },
         "7800CTRL.EXE was ended by signal 15 (SIGTERM)", 1},
        {"output without a line end",
         [](TransferScreen& t) {
             t.Install_Tool();
             ::setenv("FIXTURE_TOOL_OUTPUT", "Error: no cartridge", 1);
             ::setenv("FIXTURE_TOOL_EXIT", "2", 1);
         },
         "7800CTRL.EXE ended with status 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (const char* name : {"FIXTURE_TOOL_OUTPUT", "FIXTURE_TOOL_EXIT", "FIXTURE_TOOL_SIGNAL"}) ::unsetenv(name);
        c.prepare(*this);
        Write_File(dir_ / "A.BIN", {1});
        Apply({}, 2, "C:", "A.BIN");
        host().key(keys::Enter);
        Run_Transfer();
        // The line is broken at blanks, never inside a word, on as many rows as it takes.
        const std::string& line = c.line;
        std::string shown;
        int rows = 0;
        while (shown.size() < line.size() && rows < 6) {
            std::string text = Text(0, c.row + rows, 80);
            text.erase(text.find_last_not_of(' ') + 1);
            for (int col = 0; col < static_cast<int>(text.size()); ++col) {
                EXPECT_EQ(Attr(col, c.row + rows), 0x0C) << "bright red on black, at row " << rows << ", column " << col;
            }
            if (rows > 0) {
                EXPECT_FALSE(Text(79, c.row + rows - 1, 1) != " " && text.size() > 0 && text[0] != ' ')
                    << "a word cut at the edge, row " << rows;
                shown += ' ';
            }
            shown += text;
            ++rows;
        }
        EXPECT_EQ(shown, line);
        const int last = c.row + rows - 1;
        EXPECT_EQ(Text(25, last + 5, 31), "*** Press a Key to Continue ***");
        EXPECT_EQ(Attr(25, last + 5), 0x8F);
    }
}

TEST_F(TransferScreen, ASuccessSaysNothingOfItself) {
    Install_Tool();
    Write_File(dir_ / "A.BIN", {1});
    Apply({}, 2, "C:", "A.BIN");
    host().key(keys::Enter);
    Run_Transfer();
    // With no variable set, the tool prints one line of its own, so row 0 is the tool's, row 1
    // shows that the program added nothing, and the prompt follows on row 5.
    EXPECT_EQ(Text(0, 0, 13), "Fixture tool ");
    EXPECT_EQ(Text(0, 1, 80), std::string(80, ' '));
    EXPECT_EQ(Text(25, 5, 31), "*** Press a Key to Continue ***");
}

// Nothing is sent that is not there: the tool is not run, one line says so.
TEST_F(TransferScreen, ANameThatNamesNoFileIsNotRun) {
    struct Case { const char* why; BYTE action; const char* path; const char* name; const char* shown; };
    const Case cases[] = {
        {"a send of a file that is not there", 2, "C:\\ROMS", "GONE.BIN", "C:\\ROMS\\GONE.BIN"},
        {"the mask of the path field", 2, "C:\\ROMS", "*.*", "C:\\ROMS\\*.*"},
        {"a mask for a dump", 1, "C:\\ROMS", "*.BIN", "C:\\ROMS\\*.BIN"},
        {"a question mark", 2, "C:\\ROMS", "GAME.BI?", "C:\\ROMS\\GAME.BI?"},
        {"no name", 2, "C:\\ROMS", "", "C:\\ROMS\\"},
        {"no name for a dump", 1, "C:", "", "C:\\"},
        {"a directory to send", 2, "C:", "ROMS", "C:\\ROMS"},
        {"a directory to dump into", 1, "C:", "ROMS", "C:\\ROMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Restart();
        std::filesystem::remove(Record_Path());
        Install_Tool();
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "GAME.BIN", {1});
        Apply({}, c.action, c.path, c.name);
        CommandLine = 1;
        host().key(keys::for_char('x'));
        Run_Transfer();
        EXPECT_EQ(Tool_Tail(), "(not run)");
        const std::string line = std::string(c.shown) + " names no file: nothing was " + (c.action == 1 ? "dumped." : "sent.");
        EXPECT_EQ(Text(0, 0, 80), line + std::string(80 - line.size(), ' ')) << "no echo either";
        EXPECT_EQ(Attr(0, 0), 0x0C);
        EXPECT_EQ(Text(25, 5, 31), "*** Press a Key to Continue ***");
        EXPECT_EQ(platform::pc().keyboard.count(), 0) << "the prompt took its key";
    }
}

// A name that no listing shows may still be taken, by a FIFO that would block
// the tool or a device that would take or give bytes: the tool is not started.
TEST_F(TransferScreen, ATransferOfAnythingButAFileIsNotRun) {
    TempDir loop_dir{"screen-loop"};
    const special_files::LoopDevice loop(loop_dir.path / "backing");
    special_files::for_each_node(dir_ / "DUMP.BIN", loop, [this](const special_files::Node& node) {
        SCOPED_TRACE(node.kind);
        if (!node.made) return;
        // A send would block on a FIFO or read a device without end: named by what it is too.
        for (BYTE action : {1, 2}) {
            SCOPED_TRACE(int(action));
            std::filesystem::remove(Record_Path());
            Install_Tool();
            Apply({}, action, "C:", "DUMP.BIN");
            host().key(keys::for_char('y'));
            Run_Transfer();
            EXPECT_EQ(Tool_Tail(), "(not run)");
            const std::string line = std::string("C:\\DUMP.BIN is ") + node.kind + ", not a file: nothing was " +
                                     (action == 1 ? "dumped." : "sent.");
            EXPECT_EQ(Text(0, 0, 80), line + std::string(80 - line.size(), ' '));
            EXPECT_EQ(Attr(0, 0), 0x0C);
            EXPECT_EQ(Text(25, 5, 31), "*** Press a Key to Continue ***");
        }
    });
    if (!loop.device.empty()) {
        EXPECT_TRUE(loop.untouched());
    }
}

// A dump into a file that is there asks first; only Y lets the tool run.
TEST_F(TransferScreen, ADumpOverAFileThatIsThereAsksFirst) {
    struct Case { platform::KeyStroke key; bool runs; };
    const Case cases[] = {
        {keys::for_char('y'), true}, {keys::for_char('Y'), true},    {keys::for_char('n'), false},
        {keys::for_char('N'), false}, {keys::Esc, false},             {keys::Enter, false},
        {keys::for_char('x'), false},
    };
    const std::string question = "C:\\ROMS\\COMBAT.BIN exists. Replace it? (Y/N)";
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key.ch));
        Restart();
        std::filesystem::remove(Record_Path());
        Install_Tool();
        ::setenv("FIXTURE_TOOL_DUMP", "\\x09\\x08\\x07\\x06", 1);
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "COMBAT.BIN", {1, 2, 3});
        Apply({}, 1, "C:\\ROMS", "COMBAT.BIN");
        host().key(c.key).key(keys::for_char('z'));
        Run_Transfer();
        if (c.runs) {
            EXPECT_EQ(Tool_Tail(), "-f -tTEST C:\\ROMS\\COMBAT.BIN");
            EXPECT_EQ(Text(0, 0, 13), "Fixture tool ") << "the question is cleared away before the tool runs";
            // What the tool wrote is what came back.
            EXPECT_EQ(Text(0, 1, 21), "COMBAT.BIN: 4 bytes, ");
            EXPECT_EQ(Text(25, 6, 31), "*** Press a Key to Continue ***");
        } else {
            EXPECT_EQ(Tool_Tail(), "(not run)");
            EXPECT_EQ(Text(0, 0, static_cast<int>(question.size())), question);
            EXPECT_EQ(Attr(0, 0), 0x0F);
            EXPECT_EQ(Text(0, 5, 80), std::string(80, ' ')) << "no prompt: back to the main screen at once";
            EXPECT_EQ(Read_File(dir_ / "ROMS" / "COMBAT.BIN"), (app_test::Bytes{1, 2, 3}));
        }
    }
}

// A tool that ends well but writes nothing has dumped nothing: the screen says
// so in red, and never shows the old file's lines as what the cartridge held.
// A dump that gives back the bytes the file held is a dump all the same.
TEST_F(TransferScreen, ADumpTheToolNeverWroteIsSaidNotTakenForTheOldFile) {
    struct Case {
        const char* what;
        bool file_there;
        const char* dump;  // what the tool writes; null for nothing
        const char* row;   // under the tool's own line
        BYTE attr;
    };
    const Case cases[] = {
        {"over a file, nothing written", true, nullptr, "7800CTRL.EXE wrote no dump: C:\\ROMS\\COMBAT.BIN is as it was", 0x0C},
        {"a new name, nothing written", false, nullptr, "7800CTRL.EXE wrote no dump: C:\\ROMS\\COMBAT.BIN was not made", 0x0C},
        {"over a file, its own bytes written again", true, "\\x01\\x02\\x03", "COMBAT.BIN: 3 bytes, ", 0x0F},
        {"a new name, written", false, "\\x01\\x02\\x03", "COMBAT.BIN: 3 bytes, ", 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Install_Tool();
        if (c.dump != nullptr) {
            ::setenv("FIXTURE_TOOL_DUMP", c.dump, 1);
        } else {
            ::unsetenv("FIXTURE_TOOL_DUMP");
        }
        std::filesystem::create_directory(dir_ / "ROMS");
        if (c.file_there) Write_File(dir_ / "ROMS" / "COMBAT.BIN", {1, 2, 3});
        Apply({}, 1, "C:\\ROMS", "COMBAT.BIN");
        CommandLine = 0;
        host().key(keys::for_char('y')).key(keys::for_char('z'));
        Run_Transfer();
        ASSERT_EQ(Tool_Tail(), "-f -tTEST C:\\ROMS\\COMBAT.BIN");
        EXPECT_EQ(Text(0, 1, static_cast<int>(std::strlen(c.row))), c.row);
        EXPECT_EQ(Attr(0, 1), c.attr);
        if (c.dump == nullptr) {
            EXPECT_EQ(Text(0, 2, 80), std::string(80, ' ')) << "no line of the old file follows";
        }
    }
}

// The screen's lines are broken at words: a question keeps its (Y/N) on its
// row, and a line one character wider than the screen leaves no letter alone.
TEST_F(TransferScreen, MessagesOnTheScreenBreakAtWordsAndKeepTheQuestionOnItsRow) {
    struct Case {
        const char* what;
        void (*run)(TransferScreen&);
        std::vector<std::string> rows;  // from row `first`, blanks at the end left out
        int first;
    };
    const Case cases[] = {
        {"a dump over a file deep in the tree",
         [](TransferScreen& t) {
             std::filesystem::create_directories(t.dir_ / "ROMS1234" / "ROMS5678" / "ROMS9012" / "ROMS3456" / "ABCDE");
             t.Write_File(t.dir_ / "ROMS1234" / "ROMS5678" / "ROMS9012" / "ROMS3456" / "ABCDE" / "COMBAT.BIN", {1});
             Apply({}, 1, "C:\\ROMS1234\\ROMS5678\\ROMS9012\\ROMS3456\\ABCDE", "COMBAT.BIN");
             CommandLine = 0;
             t.host().key(keys::for_char('n'));
             Run_Transfer();
         },
         {"C:\\ROMS1234\\ROMS5678\\ROMS9012\\ROMS3456\\ABCDE\\COMBAT.BIN exists.", "Replace it? (Y/N)"}, 0},
        {"stella missing: the line is one character wider than the screen",
         [](TransferScreen& t) {
             t.Write_File(t.dir_ / "A.BIN", std::vector<uint8_t>(4096, 0xEA));
             const ScopedEnv path("PATH", t.dir_.string());  // no stella along it
             const ScopedEnv display("SDL_VIDEODRIVER", "dummy");
             t.host().key(keys::Enter);
             Try_On_Screen("C:\\A.BIN");
         },
         {"stella was not found: install it (apt-get install stella) or set", "TOLVANE_EMULATOR"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::vector<std::string> rows;
        host().call([&] {
            for (int row = c.first; row < c.first + static_cast<int>(c.rows.size()); ++row) {
                std::string text = Text(0, row, 80);
                text.erase(text.find_last_not_of(' ') + 1);
                rows.push_back(text);
            }
        });
        c.run(*this);
        EXPECT_EQ(rows, c.rows);
    }
}

// A 3F image, which no type of the Cart field stands for.
rom_images::Image Tigervision() {
    rom_images::Image image = rom_images::Filler(8 * rom_images::K);
    rom_images::Plant(image, 100, {0x85, 0x3F});
    return rom_images::Plant(image, 200, {0x85, 0x3F});
}

// A send of an image the cartridge may not run asks before the tool runs,
// in the rom library's words: only Y goes on; any other key goes back to the
// main screen, nothing sent.
TEST_F(TransferScreen, ASendOfAnImageTheCartridgeMayNotRunAsksFirst) {
    struct Case { platform::KeyStroke key; bool runs; };
    const Case cases[] = {
        {keys::for_char('y'), true}, {keys::for_char('Y'), true}, {keys::for_char('n'), false},
        {keys::Esc, false},          {keys::Enter, false},         {keys::for_char('x'), false},
    };
    const rom_images::Image miner = Tigervision();
    const std::optional<std::string> concern = rom::send_concern(rom::identify("MINER.BIN", miner), "MINER.BIN");
    ASSERT_TRUE(concern.has_value()) << "a 3F image is one no type stands for";
    const std::string question = *concern + " Send it anyway? (Y/N)";
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key.ch));
        Restart();
        std::filesystem::remove(Record_Path());
        Install_Tool();
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "MINER.BIN", miner);
        Apply({1, 1, 0, 0, 0, "00", "F000", "26F8"}, 2, "C:\\ROMS", "MINER.BIN");
        CommandLine = 0;
        host().key(c.key).key(keys::for_char('z'));
        Run_Transfer();
        if (c.runs) {
            EXPECT_EQ(Tool_Tail(), "-f -tSEND C:\\ROMS\\MINER.BIN");
            EXPECT_EQ(Text(0, 0, 13), "Fixture tool ") << "the question is cleared away before the tool runs";
        } else {
            EXPECT_EQ(Tool_Tail(), "(not run)");
            // Broken at a blank where it meets the edge of the screen.
            std::string shown;
            for (int row = 0; row < 3; ++row) {
                std::string text = Text(0, row, 80);
                text.erase(text.find_last_not_of(' ') + 1);
                shown += (row > 0 ? " " : "") + text;
            }
            EXPECT_EQ(shown.substr(0, question.size()), question);
            EXPECT_EQ(Attr(0, 0), 0x0F);
            EXPECT_EQ(Text(0, 5, 80), std::string(80, ' ')) << "no prompt: back to the main screen at once";
            EXPECT_EQ(host().events_left(), 1u) << "the question took its one key";
        }
    }
}

// A 32K 7800 image with its header, signed as the console checks it.
rom_images::Image Header_7800() {
    rom_images::Image data = rom_images::Filler(32 * rom_images::K);
    return rom_images::WithA78Header(rom_images::Signed7800(data), {});
}

// Which sends ask: only an image the cartridge may not run. The Cart field is
// never compared, since a send's tail names no type; a dump never asks.
TEST_F(TransferScreen, OnlyAnImageTheCartridgeMayNotRunAsks) {
    using namespace rom_images;
    struct Case {
        const char* why;
        BYTE action;
        const char* type;
        Image bytes;
        bool asks;
    };
    const Case cases[] = {
        {"Pitfall II with F8 chosen", 2, "26F8", Filler(10 * K), false},
        {"a 4K image after an F8 dump", 2, "26F8", Filler(4 * K), false},
        {"its own type", 2, "26P2", Filler(10 * K), false},
        {"a 7800 image on a 2600 type", 2, "26F4", Header_7800(), false},
        {"a 2600 image on a 7800 type", 2, "7832", Filler(8 * K), false},
        {"a scheme no type stands for", 2, "TEST", Tigervision(), true},
        {"more bytes than any image, not read", 2, "TEST", Filler(1024 * K + 129), true},
        {"a dump names its type whatever the file holds", 1, "26F8", Tigervision(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Restart();
        std::filesystem::remove(Record_Path());
        Install_Tool();
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "GAME.BIN", c.bytes);
        Settings settings;
        settings.type = c.type;
        Apply(settings, c.action, "C:\\ROMS", "GAME.BIN");
        CommandLine = 0;
        // A dump over the file asks its own question first: Y to that.
        if (c.action == 1) host().key(keys::for_char('y'));
        host().key(keys::for_char('n')).key(keys::for_char('z'));
        Run_Transfer();
        const std::string top = Text(0, 0, 80) + Text(0, 1, 80);
        EXPECT_EQ(top.find("anyway? (Y/N)") != std::string::npos, c.asks) << top;
        EXPECT_EQ(Tool_Tail() != "(not run)", !c.asks);
    }
}

// A 128K SuperGame image with its header, whose footer passes the console's check.
rom_images::Image Signed_Big_Game() {
    rom_images::Image data = rom_images::Filler(128 * 1024);
    return rom_images::WithA78Header(rom_images::Signed7800(data), {.cart_type = 2});
}

// With the command line shown, the line under it names the host's file: for
// a send its size and type too ("?" for an image nobody can place).
TEST_F(TransferScreen, TheLineUnderTheEchoNamesTheHostFile) {
    using namespace rom_images;
    struct Case {
        BYTE action;
        const char* host;
        Image bytes;  // empty: a dump's new file
        const char* line;
    };
    const Case cases[] = {
        {2, "Star Drift (2K demo).a26", Filler(2 * K), "Star Drift (2K demo).a26, 2,048 bytes, 262K"},
        {2, "river run v0.3.bin", Filler(5000), "river run v0.3.bin, 5,000 bytes, 264K"},
        {2, "Big Game.a78", Signed_Big_Game(), "Big Game.a78, 131,200 bytes, 78SG"},
        {1, "BACK.BIN", {}, "BACK.BIN"},
        // The name's controls are drawn as glyphs on the line, and nothing rings.
        {2, "bad\nname\r\b\a.a26", Filler(2 * K), "bad\nname\r\b\a.a26, 2,048 bytes, 262K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        Restart();
        Install_Tool();
        ::setenv("FIXTURE_TOOL_OUTPUT", "", 1);
        std::filesystem::create_directory(dir_ / "ROMS");
        // A dump's file is new: it goes by the name given.
        std::string name = c.host;
        if (!c.bytes.empty()) {
            const std::filesystem::path host_path = dir_ / "ROMS" / c.host;
            Write_File(host_path, c.bytes);
            std::string dos_path;
            ASSERT_EQ(platform::dos::dos_path_for(host_path.string(), dos_path), platform::dos::HostPathFit::named);
            name = dos_path.substr(dos_path.rfind('\\') + 1);
        }
        Apply({}, c.action, "C:\\ROMS", name.c_str());
        CommandLine = 1;
        host().key(keys::Enter);
        Run_Transfer();
        EXPECT_EQ(Text(0, 0, 30), std::string(c.action == 1 ? "7800CTRL.EXE -f -tTEST C:\\ROMS" : "7800CTRL.EXE -f -tSEND C:\\ROMS"));
        const std::string line = c.line;
        EXPECT_EQ(Text(0, 1, 80), line + std::string(80 - line.size(), ' '));
        EXPECT_EQ(Attr(0, 1), 0x0F);
        EXPECT_EQ(host().beeps(), 0);
    }
}

// A wrapper script learns the host path and the action of what Tolvane chose.
TEST_F(TransferScreen, TheToolIsToldTheHostPathAndTheAction) {
    struct Case { BYTE action; const char* name; const char* host_name; const char* word; };
    const Case cases[] = {
        {2, "RIVERR~1.A26", "River Raid (USA).a26", "send"},
        {1, "NEW.BIN", "NEW.BIN", "dump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Restart();
        Install_Tool();
        std::filesystem::create_directory(dir_ / "ROMS");
        Write_File(dir_ / "ROMS" / "River Raid (USA).a26", {1});
        Apply({}, c.action, "C:\\ROMS", c.name);
        host().key(keys::Enter);
        Run_Transfer();
        // Not const, because values[] may insert: a key that is absent then reads as an empty
        // string and fails its comparison instead of throwing.
        exec_fixture::Record r = exec_fixture::read_record(Record_Path());
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.argv.at(1), std::string(c.action == 1 ? "-f -tTEST" : "-f -tSEND") + " C:\\ROMS\\" + c.name);
        // A send gives the long host name behind the short one. A dump gives the path where the
        // new file is to appear, although nothing is there yet.
        EXPECT_EQ(r.values["tolvane_file"], (dir_ / "ROMS" / c.host_name).string());
        EXPECT_EQ(r.values["tolvane_action"], c.word);
        EXPECT_EQ(r.values["tolvane_drives"], "C=" + dir_.string());
    }
}

}  // namespace
