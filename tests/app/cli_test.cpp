// The command line, run in this process against a temporary drive C:: the
// tail of a dry run against the one the screen composes, the options, the
// files, the lookup of DOS paths and the launch with our own streams.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/cli.h"
#include "app/cli_support.h"
#include "app/mainscreen.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "app/transfer_file.h"
#include "dialogs/selector.h"
#include "platform/dos/dos.h"
#include "platform/dos/exec_fixture.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "system/files.h"
#include "support/version_text.h"

namespace {

namespace fs = std::filesystem;

using Outcome = app_test::CliOutcome;

class CommandLine : public app_test::Front {
protected:
    void TearDown() override {
        for (const char* name : {"FIXTURE_TOOL_LOG", "FIXTURE_TOOL_OUTPUT", "FIXTURE_TOOL_EXIT", "FIXTURE_TOOL_DUMP"})
            ::unsetenv(name);
        app_test::Front::TearDown();
    }

    Outcome Cli(std::vector<std::string> args) { return app_test::Run_Cli(std::move(args)); }
    std::string At(const std::string& relative) const { return (dir_ / relative).string(); }
    void Touch(const std::string& relative) { Write_File(dir_ / relative, {1, 2, 3}); }

    void Install_Tool(const std::string& record) {
        const fs::path target = dir_ / "7800CTRL.EXE";
        fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", target, fs::copy_options::overwrite_existing);
        ::chmod(target.c_str(), 0755);
        ::setenv("FIXTURE_TOOL_LOG", record.c_str(), 1);
    }
};

// A settings file of the eight bytes, Bank, Address and the selector's path.
app_test::Bytes Config(BYTE col, BYTE row, BYTE lpt, BYTE devos, BYTE dbl, BYTE fast, BYTE read, BYTE write,
                       const std::string& bank, const std::string& address) {
    app_test::Bytes b = {col, row, lpt, devos, dbl, fast, read, write};
    for (const std::string& text : {bank, address, std::string("C:\\*.*")}) {
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0x0D);
    }
    b.push_back(0);
    return b;
}

// The four tails of the design's table, each from a settings file and from
// options alone, come out of a dry run as the screen composes them from the
// same settings file and the file the selector would have left.
TEST_F(CommandLine, DryRunPrintsTheTailTheScreenComposes) {
    TempDir drive_d{"cli-d"};
    ASSERT_FALSE(drive_d.path.empty());
    struct Case {
        const char* name;
        app_test::Bytes config;  // empty: no settings file
        std::vector<std::string> options;
        BYTE action;
        const char* file;  // below C:, or D:\A\B.BIN
        const char* dos_dir;
        const char* dos_name;
        const char* line;
    };
    const app_test::Bytes bank_dump = Config(0, 6, 2, 0, 0, 0, 1, 0, "1F", "F000");
    const app_test::Bytes custom_send = Config(1, 9, 3, 0, 1, 1, 0, 1, "00", "1000");
    const Case cases[] = {
        {"defaults, Send File", {}, {}, 2, "ROMS/GAME.BIN", "C:\\ROMS", "GAME.BIN",
         "7800CTRL.EXE -f -tSEND C:\\ROMS\\GAME.BIN"},
        {"defaults, Cart Dumping", {}, {}, 1, "DUMPS/CART.BIN", "C:\\DUMPS", "CART.BIN",
         "7800CTRL.EXE -f -tTEST C:\\DUMPS\\CART.BIN"},
        {"Bank dump from the file", bank_dump, {}, 1, "X.BIN", "C:", "X.BIN",
         "7800CTRL.EXE -l2 -n1F -wF000 -t26F6 C:\\X.BIN"},
        {"Bank dump from options", {}, {"--port", "2", "--no-fast", "--read-mode", "bank", "--bank", "1f", "--type", "26f6"},
         1, "X.BIN", "C:", "X.BIN", "7800CTRL.EXE -l2 -n1F -wF000 -t26F6 C:\\X.BIN"},
        {"custom send from the file", custom_send, {}, 2, "D:A/B.BIN", "D:\\A", "B.BIN",
         "7800CTRL.EXE -l3 -f -d -w1000 -tSEND D:\\A\\B.BIN"},
        {"custom send from options", {}, {"--port=3", "--double", "--write-addr=custom", "--address", "1000"}, 2,
         "D:A/B.BIN", "D:\\A", "B.BIN", "7800CTRL.EXE -l3 -f -d -w1000 -tSEND D:\\A\\B.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(platform::dos::configure_drives(("C=" + dir_.string() + ";D=" + drive_d.path.string()).c_str()).words, "");
        fs::create_directories(dir_ / "ROMS");
        fs::create_directories(dir_ / "DUMPS");
        fs::create_directories(drive_d.path / "A");
        Touch("ROMS/GAME.BIN");
        Write_File(drive_d.path / "A" / "B.BIN", {1});
        if (!c.config.empty()) Write_File(cfg(), c.config);
        const std::string file = std::strncmp(c.file, "D:", 2) == 0 ? (drive_d.path / (c.file + 2)).string() : At(c.file);

        std::vector<std::string> args = c.options;
        args.insert(args.begin(), "--dry-run");
        args.push_back(c.action == 1 ? "dump" : "send");
        args.push_back(file);
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, std::string(c.line) + "\n");
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(fs::exists(dir_ / "TOLVANE.NEW"));
        if (c.config.empty()) {
            EXPECT_FALSE(fs::exists(cfg())) << "the command line never writes the settings";
        } else {
            EXPECT_EQ(Read_File(cfg()), c.config) << "the command line never writes the settings";
        }

        if (!c.options.empty()) continue;  // the screen has no options to give
        // The screen: the settings loaded, the main screen drawn, the selector's choice.
        Fresh_Program();
        Load_Config();
        Draw_Main_Screen();
        TolvaneCtrl = c.action;
        std::strcpy(File_Path, c.dos_dir);
        std::strcpy(File_Name, c.dos_name);
        char chosen[File_Path_Size];
        Transfer_File(chosen);
        ASSERT_EQ(Build_Command(chosen), 1);
        EXPECT_EQ(o.out, std::string(Transfer_Tool) + COMMAND + "\n");
    }
}

TEST_F(CommandLine, OptionsOverTheStoredSettings) {
    // Stored: the 7800 type 78AB, which Dev OS excludes, LPT1, Fast on.
    const app_test::Bytes stored = Config(1, 3, 1, 0, 0, 1, 0, 0, "00", "F000");
    // Stored with Dev OS on, as its switch leaves the options.
    const app_test::Bytes stored_devos = Config(1, 9, 1, 1, 0, 0, 0, 0, "00", "F000");
    // Damaged: the selection on the empty slot of the 7800 column.
    const app_test::Bytes stored_empty_slot = Config(1, 8, 1, 0, 0, 1, 0, 0, "00", "F000");
    struct Case {
        const char* name;
        const app_test::Bytes& config;
        std::vector<std::string> options;
        const char* command;
        int status;
        const char* tail;
    };
    const Case cases[] = {
        {"the stored type goes into a dump", stored, {}, "dump", 0, "-f -t78AB C:\\A.BIN"},
        {"--type is taken without case", stored, {"--type", "78sg"}, "dump", 0, "-f -t78SG C:\\A.BIN"},
        {"--type of a 2600 game", stored, {"--type=262k"}, "dump", 0, "-f -t262K C:\\A.BIN"},
        {"a send names no type: it takes no --type", stored, {"--type", "78SG"}, "send", 2, ""},
        {"the last of --fast and --no-fast wins", stored, {"--fast", "--no-fast"}, "send", 0, "-tSEND C:\\A.BIN"},
        {"--port 1 adds no piece", stored, {"--port", "1"}, "send", 0, "-f -tSEND C:\\A.BIN"},
        {"--double belongs to a send: a dump takes none", stored, {"--double"}, "dump", 2, ""},
        {"a short --bank and --address get leading zeros", stored,
         {"--read-mode=BANK", "--bank", "a", "--address", "1f"}, "dump", 0, "-f -n0A -w001F -t78AB C:\\A.BIN"},
        {"--write-addr custom sends the stored address", stored, {"--write-addr", "Custom"}, "send", 0,
         "-f -wF000 -tSEND C:\\A.BIN"},
        {"--dev-os sets its four options as its switch does", stored, {"--dev-os"}, "send", 0, "-tSEND C:\\A.BIN"},
        {"--dev-os moves an excluded type to Auto Detect", stored, {"--dev-os"}, "dump", 0, "-tTEST C:\\A.BIN"},
        {"--dev-os with an available 7800 type", stored, {"--dev-os", "--type", "7848"}, "dump", 0,
         "-t7848 C:\\A.BIN"},
        {"--dev-os with options that agree with its locks", stored, {"--no-fast", "--dev-os", "--read-mode", "normal"},
         "dump", 0, "-tTEST C:\\A.BIN"},
        {"a stored Dev OS locks too", stored_devos, {"--fast"}, "send", 2, ""},
        {"--no-dev-os frees the options", stored_devos, {"--no-dev-os", "--fast", "--double"}, "send", 0,
         "-f -d -tSEND C:\\A.BIN"},
        {"a dump names no empty type", stored_empty_slot, {}, "dump", 1, ""},
        {"unless --type gives one", stored_empty_slot, {"--type", "7816"}, "dump", 0, "-f -t7816 C:\\A.BIN"},
        {"a send names none anyway", stored_empty_slot, {}, "send", 0, "-f -tSEND C:\\A.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Touch("A.BIN");
        Write_File(cfg(), c.config);
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), "--dry-run");
        args.push_back(c.command);
        args.push_back(At("A.BIN"));
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.status == 0) {
            EXPECT_EQ(o.out, std::string("7800CTRL.EXE ") + c.tail + "\n");
        }
        EXPECT_EQ(Read_File(cfg()), c.config);
    }
}

TEST_F(CommandLine, BadUsageIsOneLineAndWhereToLookWithStatusTwo) {
    struct Case { std::vector<std::string> args; const char* line; };
    const Case cases[] = {
        {{"--frobnicate", "send", "A.BIN"}, "tolvane: unknown option --frobnicate"},
        {{"flash", "A.BIN"}, "tolvane: unknown command flash"},
        {{"--type", "SEND", "dump", "A.BIN"}, "tolvane: --type: not a cartridge type code: SEND"},
        {{"--type", "    ", "dump", "A.BIN"}, "tolvane: --type: not a cartridge type code:     "},
        {{"--port", "4", "send", "A.BIN"}, "tolvane: --port: not 1, 2 or 3: 4"},
        {{"--port", "02", "send", "A.BIN"}, "tolvane: --port: not 1, 2 or 3: 02"},
        {{"--read-mode", "fast", "dump", "A.BIN"}, "tolvane: --read-mode: not normal or bank: fast"},
        {{"--write-addr", "", "send", "A.BIN"}, "tolvane: --write-addr: not auto or custom: "},
        {{"--bank", "123", "dump", "A.BIN"}, "tolvane: --bank: not one or two hexadecimal digits: 123"},
        {{"--bank", "G0", "dump", "A.BIN"}, "tolvane: --bank: not one or two hexadecimal digits: G0"},
        {{"--address", "", "send", "A.BIN"}, "tolvane: --address: not one to four hexadecimal digits: "},
        {{"--address", "12345", "send", "A.BIN"}, "tolvane: --address: not one to four hexadecimal digits: 12345"},
        {{"send", "A.BIN", "--port"}, "tolvane: a value is missing after --port"},
        {{"send"}, "tolvane: send needs a FILE"},
        {{"dump"}, "tolvane: dump needs a FILE"},
        {{"watch", "--try"}, "tolvane: watch --try needs a FILE"},
        {{"resolve"}, "tolvane: resolve needs a DOS path"},
        {{"--dry-run"}, "tolvane: no command given"},
        {{"send", "A.BIN", "B.BIN"}, "tolvane: one operand too many: B.BIN"},
        {{"--dev-os", "--fast", "send", "A.BIN"}, "tolvane: --fast: locked while Dev OS is on"},
        {{"--dev-os", "--double", "send", "A.BIN"}, "tolvane: --double: locked while Dev OS is on"},
        {{"--dev-os", "--read-mode", "bank", "dump", "A.BIN"}, "tolvane: --read-mode bank: locked while Dev OS is on"},
        {{"--dev-os", "--write-addr", "custom", "send", "A.BIN"},
         "tolvane: --write-addr custom: locked while Dev OS is on"},
        {{"--dev-os", "--bank", "01", "dump", "A.BIN"}, "tolvane: --bank: locked while Dev OS is on"},
        {{"--dev-os", "--address", "1000", "send", "A.BIN"}, "tolvane: --address: locked while Dev OS is on"},
        {{"--dev-os", "--type", "78ab", "dump", "A.BIN"}, "tolvane: 78AB: not available while Dev OS is on"},
        {{"--dev-os", "--type", "78S9", "dump", "A.BIN"}, "tolvane: 78S9: not available while Dev OS is on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Restart();
        Touch("A.BIN");
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "A.BIN") a = At("A.BIN");
        }
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.First_Error_Line(), c.line);
        // One line (a bad type code adds the codes) and where to look, not the whole usage.
        EXPECT_TRUE(o.err.ends_with("\nTry 'tolvane --help'.\n")) << o.err;
        EXPECT_EQ(o.err.find("Usage"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(cfg()));
    }
}

TEST_F(CommandLine, AnUnknownTypeListsTheCodes) {
    const Outcome o = Cli({"--type", "7864", "dump", At("A.BIN")});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "tolvane: --type: not a cartridge type code: 7864\n"
              "tolvane: the codes are 262K 264K 26P2 26F8 26E0 26FA 26F6 26E7 26F4 26F0 "
              "7816 7832 7848 78AB 78AC 78S4 78SG 78S9 TEST\n"
              "Try 'tolvane --help'.\n");
}

// The settings in force in words: the defaults without a settings file, the
// file's values with one (damaged values at their defaults, and a line for a
// file without the layout), and the options of the run over either; the file
// is never written.
TEST_F(CommandLine, SettingsPrintsTheSettingsInForce) {
    const std::string defaults_tail =
        "Dev OS 0.1            NO\n"
        "Cart                  TEST  Auto Detect (2600/7800)\n"
        "Read Mode             Normal\n"
        "Fast Transfer         YES\n"
        "Bank                  00\n"
        "Write Addr            Auto\n"
        "Double Write          NO\n"
        "Address               F000\n"
        "LPT Port              LPT1\n"
        "Selector path         C:\\*.*\n"
        "Display Command Line  not shown\n";
    // Every setting away from its default; the path names a long directory's alias.
    app_test::Bytes changed = {0, 2, 3, 0, 1, 0, 1, 1};
    for (const std::string& text : {std::string("1F"), std::string("1000"), std::string("D:\\ROMS\\*.A26")}) {
        changed.insert(changed.end(), text.begin(), text.end());
        changed.push_back(0x0D);
    }
    changed.push_back(1);
    const std::string changed_tail =
        "Dev OS 0.1            NO\n"
        "Cart                  26P2  Pitfall II (2600)\n"
        "Read Mode             Bank\n"
        "Fast Transfer         NO\n"
        "Bank                  1F\n"
        "Write Addr            Custom\n"
        "Double Write          YES\n"
        "Address               1000\n"
        "LPT Port              LPT3\n"
        "Selector path         D:\\ROMS\\*.A26\n"
        "Display Command Line  shown\n";
    // One byte too many: the file does not have the layout, and what it tells
    // at its place is read (the last byte, which of two it is, not).
    app_test::Bytes long_by_one = changed;
    long_by_one.push_back(0);
    const std::string long_by_one_tail =
        changed_tail.substr(0, changed_tail.rfind("shown\n")) + "not shown\n";
    const std::string where = "C:\\ (" + dir_.string() + ")";
    struct Case {
        const char* name;
        app_test::Bytes config;  // empty: none
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        {"no settings file", {}, {}, "The defaults: no TOLVANE.CFG to read in " + where + "\n" + defaults_tail},
        {"a changed settings file", changed, {}, "From TOLVANE.CFG in " + where + "\n" + changed_tail},
        {"a settings file without the layout", long_by_one, {},
         "From TOLVANE.CFG in " + where + "\n" +
             "TOLVANE.CFG does not have its layout: the screen's next save keeps it as TOLVANE.BAK\n" + long_by_one_tail},
        {"the options over the file", changed, {"--dev-os", "--type", "78sg"},
         "From TOLVANE.CFG in " + where + ", with the options given\n"
         "Dev OS 0.1            YES\n"
         "Cart                  78SG  Super Game 128K (7800)\n"
         "Read Mode             Normal\n"
         "Fast Transfer         NO\n"
         "Bank                  1F\n"
         "Write Addr            Auto\n"
         "Double Write          NO\n"
         "Address               1000\n"
         "LPT Port              LPT3\n"
         "Selector path         D:\\ROMS\\*.A26\n"
         "Display Command Line  shown\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (!c.config.empty()) Write_File(cfg(), c.config);
        std::vector<std::string> args = c.options;
        args.push_back("settings");
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
        if (c.config.empty()) EXPECT_FALSE(fs::exists(cfg()));
        else EXPECT_EQ(Read_File(cfg()), c.config);
    }
    EXPECT_EQ(Cli({"settings", "EXTRA"}).status, 2) << "settings takes no operand";
}

TEST_F(CommandLine, TypesListsTheGrid) {
    const Outcome o = Cli({"types"});
    EXPECT_EQ(o.status, 0);
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20u) << o.out << "a heading and the nineteen codes of the grid";
    EXPECT_EQ(lines[0], "CODE  CONSOLE  DUMP SIZE  NAME");
    EXPECT_EQ(lines[1], "262K  2600     2K         2K Game");
    EXPECT_EQ(lines[3], "26P2  2600     10K        Pitfall II");
    EXPECT_EQ(lines[10], "26F0  2600     64K        F0 Bankswitch Game (Megaboy)");
    EXPECT_EQ(lines[11], "7816  7800     16K        16K Game");
    EXPECT_EQ(lines[18], "78S9  7800     144K       Super Game 144K");
    EXPECT_EQ(lines[19], "TEST  either   any        Auto Detect (2600/7800)");
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        const char* starts;  // the first line of standard output
    };
    const Case cases[] = {
        {{"--help"}, "Usage: tolvane                           open the screen\n"},
        {{"-h"}, "Usage: tolvane                           open the screen\n"},
        {{"send", "--help"}, "Usage: tolvane [OPTION]... send FILE\n"},
        {{"--port", "2", "dump", "-h"}, "Usage: tolvane [OPTION]... dump FILE\n"},
        {{"-h", "info"}, "Usage: tolvane [OPTION]... info FILE...\n"},
        {{"resolve", "-h"}, "Usage: tolvane resolve DOSPATH\n"},
        // --try makes the watch watch --try wherever it stands; after "--" it is a file's name.
        {{"--try", "watch", "-h"}, "Usage: tolvane [OPTION]... watch --try FILE\n"},
        {{"watch", "--help", "--try"}, "Usage: tolvane [OPTION]... watch --try FILE\n"},
        {{"--help", "watch", "--try"}, "Usage: tolvane [OPTION]... watch --try FILE\n"},
        {{"--help", "watch", "--", "--try"}, "Usage: tolvane [OPTION]... watch FILE\n"},
        {{"--version"}, nullptr},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const Outcome o = Cli(c.args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        if (c.starts) {
            EXPECT_EQ(o.out.rfind(c.starts, 0), 0u) << o.out;
        } else {
            EXPECT_EQ(o.out, Version_Line());
        }
    }
}

// The usage fits a terminal of 80 columns, and a command's lists the options
// that command takes and no other.
TEST_F(CommandLine, HelpFitsEightyColumnsAndNamesWhatEachCommandTakes) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> listed, not_listed;
    };
    const Case cases[] = {
        {{"--help"}, {"--read-mode", "--double", "--tool", "--json", "--emulator", "--try"}, {}},
        {{"send", "--help"},
         {"--fast", "--double", "--write-addr", "--address", "--port", "--dev-os", "--tool", "--force", "--dry-run"},
         {"--read-mode", "--bank", "--type", "--json", "--once", "--emulator", "--try"}},
        {{"dump", "--help"}, {"--type", "--read-mode", "--bank", "--address", "--force"}, {"--double", "--write-addr", "--once"}},
        {{"watch", "--help"}, {"--double", "--once", "--try", "--tool"}, {"--read-mode", "--bank", "--type", "--emulator"}},
        {{"watch", "--try", "--help"}, {"--emulator", "--once", "--dry-run"}, {"--tool", "--force", "--port", "--try "}},
        {{"try", "--help"}, {"--emulator", "--dry-run"}, {"--once", "--port", "--tool"}},
        {{"settings", "--help"}, {"--read-mode", "--double", "--json"}, {"--tool", "--force"}},
        {{"info", "--help"}, {"--json"}, {"--port"}},
        {{"types", "--help"}, {"--json"}, {"--port"}},
        {{"resolve", "--help"}, {}, {"--json", "--port"}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const Outcome o = Cli(c.args);
        EXPECT_EQ(o.status, 0);
        std::istringstream lines(o.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
            EXPECT_EQ(line.find_last_not_of(' ') + 1, line.size()) << "a blank at the end: " << line;
        }
        for (const std::string& option : c.listed) EXPECT_NE(o.out.find("  " + option), std::string::npos) << option;
        for (const std::string& option : c.not_listed) EXPECT_EQ(o.out.find("  " + option), std::string::npos) << option;
    }
}

// Each command takes the options its row of the table names, wherever they
// stand on the line; any other is refused by name, with the command's name,
// before anything runs.
TEST_F(CommandLine, EachCommandTakesOnlyItsOwnOptions) {
    struct Case {
        std::vector<std::string> args;
        const char* refused;  // the line, or null when the command runs
    };
    const Case cases[] = {
        {{"--dry-run", "--force", "--tool", "T.EXE", "--port", "2", "send", "A.BIN"}, nullptr},
        {{"dump", "--dry-run", "--type", "264K", "--no-fast", "A.BIN"}, nullptr},
        {{"--json", "info", "A.BIN"}, nullptr},
        {{"settings", "--json", "--port=3"}, nullptr},
        {{"types", "--json"}, nullptr},
        {{"resolve", "C:\\"}, nullptr},
        {{"--json", "resolve", "C:\\"}, "tolvane: --json is not an option of resolve"},
        {{"resolve", "--type", "TEST", "C:\\"}, "tolvane: --type is not an option of resolve"},
        {{"--port=2", "info", "A.BIN"}, "tolvane: --port is not an option of info"},
        {{"info", "--tool", "T.EXE", "A.BIN"}, "tolvane: --tool is not an option of info"},
        {{"--no-fast", "types"}, "tolvane: --no-fast is not an option of types"},
        {{"types", "--dry-run"}, "tolvane: --dry-run is not an option of types"},
        {{"--json", "send", "A.BIN"}, "tolvane: --json is not an option of send"},
        {{"--once", "send", "A.BIN"}, "tolvane: --once is not an option of send"},
        {{"dump", "A.BIN", "--once"}, "tolvane: --once is not an option of dump"},
        {{"watch", "--json", "A.BIN"}, "tolvane: --json is not an option of watch"},
        {{"settings", "--force"}, "tolvane: --force is not an option of settings"},
        {{"settings", "--once"}, "tolvane: --once is not an option of settings"},
        // A setting is taken by the commands whose transfer it changes.
        {{"--dry-run", "--write-addr", "custom", "--address", "1000", "--double", "send", "A.BIN"}, nullptr},
        {{"dump", "--dry-run", "--read-mode", "bank", "--bank", "1", "--address", "F000", "A.BIN"}, nullptr},
        {{"settings", "--read-mode", "bank", "--double", "--type", "264K"}, nullptr},
        {{"send", "--read-mode", "bank", "A.BIN"}, "tolvane: --read-mode is not an option of send"},
        {{"send", "--bank=1F", "A.BIN"}, "tolvane: --bank is not an option of send"},
        {{"--type", "264K", "send", "A.BIN"}, "tolvane: --type is not an option of send"},
        {{"dump", "--double", "A.BIN"}, "tolvane: --double is not an option of dump"},
        {{"dump", "--no-double", "A.BIN"}, "tolvane: --no-double is not an option of dump"},
        {{"dump", "--write-addr", "auto", "A.BIN"}, "tolvane: --write-addr is not an option of dump"},
        {{"watch", "--read-mode", "normal", "A.BIN"}, "tolvane: --read-mode is not an option of watch"},
        {{"watch", "--emulator", "E", "A.BIN"}, "tolvane: --emulator is not an option of watch"},
        // watch --try sends nothing: the emulator's options, and none of a send's.
        {{"--try", "--port", "2", "watch", "A.BIN"}, "tolvane: --port is not an option of watch --try"},
        {{"watch", "A.BIN", "--tool", "T", "--try"}, "tolvane: --tool is not an option of watch --try"},
        {{"watch", "--try", "--force", "A.BIN"}, "tolvane: --force is not an option of watch --try"},
        {{"try", "--fast", "A.BIN"}, "tolvane: --fast is not an option of try"},
        {{"try", "--try", "A.BIN"}, "tolvane: --try is not an option of try"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        Restart();
        Touch("A.BIN");
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "A.BIN") a = At("A.BIN");
        }
        const Outcome o = Cli(args);
        if (c.refused == nullptr) {
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_NE(o.out, "");
        } else {
            EXPECT_EQ(o.status, 2);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, std::string(c.refused) + "\nTry 'tolvane --help'.\n");
        }
    }
}

// settings and types in JSON: one object a line, values as the command line
// takes them, for scripts.
TEST_F(CommandLine, SettingsAndTypesSpeakJson) {
    const Outcome defaults = Cli({"settings", "--json"});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    const nlohmann::json d = nlohmann::json::parse(defaults.out);
    EXPECT_EQ(defaults.out.find('\n'), defaults.out.size() - 1) << "one line";
    EXPECT_EQ(d["from_file"], false);
    EXPECT_EQ(d["options_given"], false);
    EXPECT_EQ(d["type"], "TEST");
    EXPECT_EQ(d["fast"], true);
    EXPECT_EQ(d["read-mode"], "normal");
    EXPECT_EQ(d["port"], 1);
    EXPECT_EQ(d["address"], "F000");
    EXPECT_EQ(d["selector_path"], "C:\\*.*");

    const Outcome given = Cli({"--json", "--type", "78s9", "--no-fast", "--port", "3", "--write-addr", "custom", "settings"});
    ASSERT_EQ(given.status, 0) << given.err;
    const nlohmann::json g = nlohmann::json::parse(given.out);
    EXPECT_EQ(g["options_given"], true);
    EXPECT_EQ(g["type"], "78S9");
    EXPECT_EQ(g["fast"], false);
    EXPECT_EQ(g["port"], 3);
    EXPECT_EQ(g["write-addr"], "custom");
    EXPECT_FALSE(fs::exists(cfg())) << "settings writes nothing";

    const Outcome types = Cli({"types", "--json"});
    ASSERT_EQ(types.status, 0) << types.err;
    std::vector<nlohmann::json> rows;
    std::istringstream lines(types.out);
    for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[2], nlohmann::json::parse(R"({"code":"26P2","console":"2600","dump_size":10240,"name":"Pitfall II"})"));
    EXPECT_EQ(rows[17], nlohmann::json::parse(R"({"code":"78S9","console":"7800","dump_size":147456,"name":"Super Game 144K"})"));
    EXPECT_EQ(rows[18], nlohmann::json::parse(R"j({"code":"TEST","console":null,"dump_size":null,"name":"Auto Detect (2600/7800)"})j"));
}

// Which files a transfer may name, and the DOS paths they get.
TEST_F(CommandLine, FilesBecomeTheirDosPaths) {
    struct Case {
        const char* name;
        const char* command;
        const char* file;  // below drive C:
        int status;
        const char* line;  // of the dry run, or of the error
    };
    const std::string deep = std::string(60, 'D');
    const Case cases[] = {
        {"a long host name goes by its alias", "send", "ROMS/River Raid (USA).a26", 0,
         "7800CTRL.EXE -f -tSEND C:\\ROMS\\RIVERR~1.A26"},
        {"a directory of a long name too", "send", "My Roms/GAME.BIN", 0, "7800CTRL.EXE -f -tSEND C:\\MYROMS~1\\GAME.BIN"},
        {"a new file for a dump is named as spelt", "dump", "ROMS/new.bin", 0, "7800CTRL.EXE -f -tTEST C:\\ROMS\\new.bin"},
        {"a dump may replace a file", "dump", "ROMS/GAME.BIN", 0, "7800CTRL.EXE -f -tTEST C:\\ROMS\\GAME.BIN"},
        {"a dots and a trailing slash are walked", "send", "ROMS/./../ROMS/GAME.BIN", 0,
         "7800CTRL.EXE -f -tSEND C:\\ROMS\\GAME.BIN"},
        {"a send of a file that is not there", "send", "ROMS/NONE.BIN", 1, "NONE.BIN: no such file"},
        {"a send that differs in case only is not that file", "send", "ROMS/game.bin", 1, "game.bin: no such file"},
        {"a dump whose name another file answers to", "dump", "ROMS/game.bin", 1,
         "game.bin: a new file needs a DOS name (8.3) of its own"},
        {"a dump into a new long name", "dump", "ROMS/Long name.bin", 1,
         "Long name.bin: a new file needs a DOS name (8.3) of its own"},
        {"a dump into a missing directory", "dump", "NOPE/X.BIN", 1, "X.BIN: no such directory"},
        {"a directory is no file", "send", "ROMS", 1, "ROMS: is a directory"},
        {"a directory is no file for a dump", "dump", "ROMS", 1, "ROMS: is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        fs::create_directories(dir_ / "ROMS");
        fs::create_directories(dir_ / "My Roms");
        Touch("ROMS/GAME.BIN");
        Touch("ROMS/River Raid (USA).a26");
        Touch("My Roms/GAME.BIN");
        const Outcome o = Cli({"--dry-run", c.command, At(c.file)});
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.status == 0) {
            EXPECT_EQ(o.out, std::string(c.line) + "\n");
        } else {
            EXPECT_EQ(o.out, "");
            const std::string line = o.First_Error_Line();
            EXPECT_EQ(line.substr(line.size() - std::min(line.size(), std::strlen(c.line))), c.line) << line;
            EXPECT_EQ(o.err.find("Usage"), std::string::npos);
        }
    }
}

TEST_F(CommandLine, AFileOnNoDriveAndADirectoryTooLong) {
    TempDir elsewhere{"cli-elsewhere"};
    ASSERT_FALSE(elsewhere.path.empty());
    Write_File(elsewhere.path / "A.BIN", {1});
    Outcome o = Cli({"--dry-run", "send", (elsewhere.path / "A.BIN").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(": on no drive"), std::string::npos) << o.err;

    // The selector keeps a directory within 80 characters, and so does this:
    // "C:" and eight "\DDDDDDDn" are 74, a ninth of five letters makes 80.
    std::string relative;
    for (int i = 0; i < 8; ++i) relative += "DDDDDDD" + std::to_string(i) + "/";
    for (const char* last : {"DDDDD", "DDDDDD"}) {
        SCOPED_TRACE(last);
        fs::create_directories(dir_ / (relative + last));
        Touch(relative + last + "/NNNNNNNN.BIN");
        o = Cli({"--dry-run", "--port", "2", "--read-mode", "bank", "--type", "26F6", "dump",
                 At(relative + last + "/NNNNNNNN.BIN")});
        if (std::strlen(last) == 5) {
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.out.size(), std::string("7800CTRL.EXE -l2 -f -n00 -wF000 -t26F6 \n").size() + 80 + 13);
        } else {
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_NE(o.err.find("longer than 80 characters"), std::string::npos) << o.err;
        }
    }
}

TEST_F(CommandLine, ResolveNamesTheHostPath) {
    fs::create_directories(dir_ / "ROMS");
    Touch("ROMS/Pitfall II - Lost Caverns (USA).a26");
    Touch("ROMS/GAME.BIN");
    struct Case { const char* dos_path; int status; std::string host; };
    const Case cases[] = {
        {"C:\\ROMS\\PITFAL~1.A26", 0, At("ROMS/Pitfall II - Lost Caverns (USA).a26")},
        {"c:\\roms\\game.bin", 0, At("ROMS/GAME.BIN")},
        {"C:\\ROMS", 0, At("ROMS")},
        {"C:\\", 0, dir_.string()},
        {"C:\\ROMS\\NONE.BIN", 1, ""},
        {"C:\\NONE\\GAME.BIN", 1, ""},
        {"Q:\\GAME.BIN", 1, ""},
        {"C:\\ROMS\\CAFÉ.BIN", 1, ""},
        {"C:\\ROMS\\日本.BIN", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos_path);
        const Outcome o = Cli({"resolve", c.dos_path});
        EXPECT_EQ(o.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(o.out, c.host + "\n");
            EXPECT_EQ(o.err, "");
        } else {
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, std::string("tolvane: ") + c.dos_path + ": names no file or directory\n");
        }
    }
}

TEST_F(CommandLine, ATransferRunsTheToolAndEndsWithItsStatus) {
    TempDir logs{"cli-logs"};
    ASSERT_FALSE(logs.path.empty());
    const std::string record = (logs.path / "record.txt").string();
    Install_Tool(record);
    fs::create_directories(dir_ / "ROMS");
    Touch("ROMS/GAME.BIN");
    ::setenv("FIXTURE_TOOL_OUTPUT", "Sending\\n", 1);
    for (const char* exit_status : {"0", "3"}) {
        SCOPED_TRACE(exit_status);
        ::setenv("FIXTURE_TOOL_EXIT", exit_status, 1);
        const Outcome o = Cli({"send", At("ROMS/GAME.BIN")});
        EXPECT_EQ(o.status, std::atoi(exit_status));
        EXPECT_EQ(o.out, "Sending\n") << "the tool writes to our own standard output";
        EXPECT_EQ(o.err, "");
        const exec_fixture::Record r = exec_fixture::read_record(record);
        ASSERT_TRUE(r.ended);
        ASSERT_EQ(r.argv.size(), 2u) << "the tail is one argument";
        EXPECT_EQ(r.argv[1], "-f -tSEND C:\\ROMS\\GAME.BIN");
        EXPECT_EQ(r.values.at("cwd"), dir_.string());
        EXPECT_EQ(r.values.at("tolvane_file"), At("ROMS/GAME.BIN"));
        EXPECT_EQ(r.values.at("tolvane_action"), "send");
        EXPECT_EQ(r.values.at("tolvane_drives"), "C=" + dir_.string());
        EXPECT_FALSE(fs::exists(cfg()));
    }
    // A dump names the file it will make.
    ::setenv("FIXTURE_TOOL_EXIT", "0", 1);
    ::setenv("FIXTURE_TOOL_DUMP", "\\x01", 1);
    EXPECT_EQ(Cli({"dump", At("ROMS/NEW.BIN")}).status, 0);
    const exec_fixture::Record r = exec_fixture::read_record(record);
    EXPECT_EQ(r.values.at("tolvane_file"), At("ROMS/NEW.BIN"));
    EXPECT_EQ(r.values.at("tolvane_action"), "dump");
}

// A dump never writes over a file unasked: the tool does not run, the file
// keeps its bytes. --force lets the dump replace it.
TEST_F(CommandLine, ADumpIntoAFileThatExistsNeedsForce) {
    TempDir logs{"cli-logs"};
    ASSERT_FALSE(logs.path.empty());
    const std::string record = (logs.path / "record.txt").string();
    Install_Tool(record);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* file;
        int status;
        bool runs;
    };
    const Case cases[] = {
        {"a file that exists is refused", {}, "OLD.BIN", 1, false},
        {"--force replaces it", {"--force"}, "OLD.BIN", 0, true},
        {"a new file needs no --force", {}, "NEW.BIN", 0, true},
    };
    ::setenv("FIXTURE_TOOL_DUMP", "\\x07", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(record, ignored);
        fs::remove(dir_ / "NEW.BIN", ignored);
        Touch("OLD.BIN");
        std::vector<std::string> args = c.options;
        args.push_back("dump");
        args.push_back(At(c.file));
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(fs::exists(record), c.runs);
        if (!c.runs) {
            EXPECT_EQ(o.err, "tolvane: " + At(c.file) + " exists: add --force to replace it\n");
            EXPECT_EQ(Read_File(dir_ / "OLD.BIN"), (app_test::Bytes{1, 2, 3}));
        }
    }
}

// A tool that ends with 0 but writes nothing has dumped nothing: a script is
// told so with status 1, never the old file's lines as the cartridge's. A
// dump that gives back the bytes the file held is a dump all the same.
TEST_F(CommandLine, ADumpTheToolNeverWroteIsAFailureNotTheOldFile) {
    TempDir logs{"cli-logs"};
    ASSERT_FALSE(logs.path.empty());
    Install_Tool((logs.path / "record.txt").string());
    struct Case {
        const char* what;
        bool file_there;
        const char* dump;  // what the tool writes; null for nothing
        int status;
        const char* said;  // the first line on standard error, after "tolvane: " and the file
    };
    const Case cases[] = {
        {"over a file, nothing written", true, nullptr, 1, " is as it was"},
        {"a new name, nothing written", false, nullptr, 1, " was not made"},
        {"over a file, its own bytes written again", true, "\\x01\\x02\\x03", 0, ": 3 bytes, "},
        {"a new name, written", false, "\\x01\\x02\\x03", 0, ": 3 bytes, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(dir_ / "BACK.BIN", ignored);
        if (c.file_there) Touch("BACK.BIN");
        if (c.dump != nullptr) {
            ::setenv("FIXTURE_TOOL_DUMP", c.dump, 1);
        } else {
            ::unsetenv("FIXTURE_TOOL_DUMP");
        }
        const Outcome o = Cli({"--force", "--type", "264K", "dump", At("BACK.BIN")});
        EXPECT_EQ(o.status, c.status) << o.err;
        const std::string lead = c.status == 0 ? "tolvane: BACK.BIN" : "tolvane: 7800CTRL.EXE wrote no dump: " + At("BACK.BIN");
        EXPECT_EQ(o.err.rfind(lead + c.said, 0), 0u) << o.err;
        EXPECT_EQ(fs::exists(dir_ / "BACK.BIN"), c.file_there || c.dump != nullptr);
    }
}

// The tool writes a dump's file and reads a send's, and the emulator reads
// it too: a FIFO would block them and a device take or give bytes without
// end, so a name held by either never reaches them, even with --force.
TEST_F(CommandLine, ADumpIntoAnythingButAFileIsRefusedBeforeTheToolRuns) {
    TempDir logs{"cli-logs"};
    ASSERT_FALSE(logs.path.empty());
    const std::string record = (logs.path / "record.txt").string();
    Install_Tool(record);
    const special_files::LoopDevice loop(logs.path / "backing");
    special_files::for_each_node(dir_ / "dump.bin", loop, [&](const special_files::Node& node) {
        SCOPED_TRACE(node.kind);
        if (!node.made) return;
        struct Command {
            std::vector<std::string> args;
            const char* nothing;
        };
        const Command commands[] = {
            {{"--force", "dump"}, "dumped"}, {{"--force", "send"}, "sent"}, {{"try"}, "tried"}};
        for (const Command& command : commands) {
            SCOPED_TRACE(command.args.back());
            std::error_code ignored;
            fs::remove(record, ignored);
            std::vector<std::string> args = command.args;
            args.push_back(At("dump.bin"));
            const Outcome o = Cli(args);
            EXPECT_EQ(o.status, 1);
            EXPECT_FALSE(fs::exists(record)) << "the tool ran";
            // Named by what it is, not as a file that is not there.
            const std::string why = std::string(": is ") + node.kind + ", not a file: nothing was " + command.nothing;
            EXPECT_EQ(o.err, "tolvane: " + At("dump.bin") + why + "\n");
        }
    });
    if (!loop.device.empty()) {
        EXPECT_TRUE(loop.untouched());
    }
}

// Every line for a person shows an argument's control bytes instead of
// sending them to the terminal, where they would be commands (ESC ] 52 sets
// the clipboard); a resolve into a pipe keeps the host name byte for byte.
TEST_F(CommandLine, ControlCharactersOfArgumentsAreShownNotSent) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::string clipboard = "\x1b]52;c;aGk=\x07";
    const Case cases[] = {
        {{"--type", "\x1b[2J"}, "tolvane: --type: not a cartridge type code: \\x1B[2J"},
        {{"--bogus\r"}, "tolvane: unknown option --bogus\\x0D"},
        {{"send", At(clipboard)}, "tolvane: " + At("\\x1B]52;c;aGk=\\x07") + ": no such file"},
        {{"resolve", "C:\\" + clipboard}, "tolvane: C:\\\\x1B]52;c;aGk=\\x07: names no file or directory"},
        {{"send", At("csi\xC2\x9B" "2J")}, "tolvane: " + At("csi\\xC2\\x9B2J") + ": no such file"},
        {{"send", At("caf\xC3\xA9")}, "tolvane: " + At("caf\xC3\xA9") + ": no such file"},
        // Raw C1 bytes: 9Bh is CSI to an 8-bit terminal.
        {{"send", At("raw\x9B" "2J\x85")}, "tolvane: " + At("raw\\x9B2J\\x85") + ": no such file"},
        // A bidi override would show "\u202Enib.exe" as "exe.bin".
        {{"send", At("\xE2\x80\xAE" "nib.exe")}, "tolvane: " + At("\\xE2\\x80\\xAEnib.exe") + ": no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome o = Cli(c.args);
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(o.First_Error_Line(), c.line);
    }
    fs::create_directories(dir_ / ("x" + clipboard));
    platform::dos::FindData found;
    ASSERT_EQ(platform::dos::find_first("C:\\X*.*", Attr_Directory, found), 0);
    const Outcome piped = Cli({"resolve", std::string("C:\\") + found.name});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, At("x" + clipboard) + "\n") << "a pipe gets the bytes";
}

// --tool runs a host file of any name from anywhere, with the same tail,
// environment and current directory as the tool in the start directory.
TEST_F(CommandLine, ToolRunsTheHostFileItNames) {
    TempDir elsewhere{"cli-tool"};
    ASSERT_FALSE(elsewhere.path.empty());
    const std::string record = (elsewhere.path / "record.txt").string();
    const fs::path flash = elsewhere.path / "bin" / "flash-it";
    fs::create_directories(flash.parent_path());
    fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", flash);
    ::chmod(flash.c_str(), 0755);
    ::setenv("FIXTURE_TOOL_LOG", record.c_str(), 1);
    struct Case {
        const char* name;
        std::vector<std::string> args;  // A.BIN for the file
        bool local_tool;                // a 7800CTRL.EXE in the start directory too
        int status;
        std::string err;
    };
    const std::string missing = (elsewhere.path / "bin" / "none").string();
    const Case cases[] = {
        {"before the command", {"--tool", flash.string(), "send", "A.BIN"}, false, 0, ""},
        {"after the file, with =", {"send", "A.BIN", "--tool=" + flash.string()}, false, 0, ""},
        {"over the tool in the start directory", {"--tool", flash.string(), "send", "A.BIN"}, true, 0, ""},
        {"a file that is not there", {"--tool", missing, "send", "A.BIN"}, true, 127,
         "tolvane: --tool names " + missing + ", which was not found\n"},
        {"a directory", {"--tool", flash.parent_path().string(), "send", "A.BIN"}, false, 126,
         "tolvane: --tool names " + flash.parent_path().string() + ", which could not be started: a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::error_code ignored;
        fs::remove(record, ignored);
        Touch("A.BIN");
        if (c.local_tool) {
            fs::copy_file("/bin/false", dir_ / "7800CTRL.EXE");
            ::chmod((dir_ / "7800CTRL.EXE").c_str(), 0755);
        }
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "A.BIN") a = At("A.BIN");
        }
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        if (c.status != 0) continue;
        const exec_fixture::Record r = exec_fixture::read_record(record);
        ASSERT_TRUE(r.ended);
        ASSERT_EQ(r.argv.size(), 2u);
        EXPECT_EQ(r.argv[1], "-f -tSEND C:\\A.BIN");
        EXPECT_EQ(r.values.at("cwd"), dir_.string());
        EXPECT_EQ(r.values.at("tolvane_file"), At("A.BIN"));
        EXPECT_EQ(r.values.at("tolvane_action"), "send");
    }
    // A later run without --tool looks in the start directory again.
    Restart();
    Touch("A.BIN");
    EXPECT_EQ(Cli({"send", At("A.BIN")}).status, 127);
}

TEST_F(CommandLine, AToolEndedByASignalGivesTheShellsStatus) {
    Touch("A.BIN");
    std::ofstream(dir_ / "7800CTRL.EXE") << "#!/bin/sh\nkill -TERM $$\n";
    ::chmod((dir_ / "7800CTRL.EXE").c_str(), 0755);
    const Outcome o = Cli({"send", At("A.BIN")});
    EXPECT_EQ(o.status, 128 + 15);
}

TEST_F(CommandLine, AToolThatIsMissingOrCannotStart) {
    Touch("A.BIN");
    struct Case { const char* name; int status; std::string line; };
    const Case cases[] = {
        {"missing", 127,
         "tolvane: 7800CTRL.EXE was not found in C:\\ (" + dir_.string() + "): put it there, or set TOLVANE_TOOL\n"},
        {"not executable", 126, "tolvane: 7800CTRL.EXE could not be started: not executable\n"},
        {"a directory", 126, "tolvane: 7800CTRL.EXE could not be started: a directory\n"},
        {"no emulator for a DOS program", 126,
         "tolvane: 7800CTRL.EXE could not be started: a DOS program, and --dos names /nonexistent/dosbox, which was "
         "not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(dir_ / "7800CTRL.EXE", ignored);
        const std::string name = c.name;
        if (name == "not executable") Touch("7800CTRL.EXE");
        if (name == "a directory") fs::create_directory(dir_ / "7800CTRL.EXE");
        std::vector<std::string> args = {"send", At("A.BIN")};
        if (name == "no emulator for a DOS program") {
            Write_File(dir_ / "7800CTRL.EXE", {'M', 'Z', 0x90, 0x00, 0x03, 0x00});
            args.insert(args.begin(), {"--dos", "/nonexistent/dosbox"});
        }
        const Outcome o = Cli(args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.line);
    }
}

}  // namespace
