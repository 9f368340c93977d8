// Send File and Cart Dumping end to end: Tolvane in a pseudo-terminal, the
// file chosen in the selector with keys and the mouse, the fixture tool run
// as 7800CTRL.EXE with the tail, and the directory remembered in TOLVANE.CFG.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dos/exec_fixture.h"
#include "support/e2e_views.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;

// The fixture tool as 7800CTRL.EXE in `dir`.
fs::path Install_Fixture_Tool(const fs::path& dir) {
    const fs::path tool = dir / "7800CTRL.EXE";
    fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", tool);
    ::chmod(tool.c_str(), 0755);
    return tool;
}

// Tolvane started in `cwd` with drive C: at `drive_c` and the fixture tool
// recording to `record`, `more` added to its environment, up to the main
// screen. Wrap it in ASSERT_NO_FATAL_FAILURE.
void Start_With_Fixture_Tool(VtermSession& s, const fs::path& drive_c, const std::string& record,
                             const fs::path& cwd, VtermSession::Env more = {}) {
    more["TOLVANE_DRIVES"] = "C=" + drive_c.string();
    more["FIXTURE_TOOL_LOG"] = record;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, more, cwd.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
}

TEST(Transfers, SendFileAndCartDumpingReachTheToolAndThePathIsRemembered) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    ASSERT_FALSE(logs.path.empty());
    fs::create_directories(drive_c.path / "ROMS");
    std::ofstream(drive_c.path / "ROMS" / "GAME.BIN", std::ios::binary) << std::string(4096, 'x');
    Install_Fixture_Tool(drive_c.path);
    const std::string record = (logs.path / "record.txt").string();

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_With_Fixture_Tool(s, drive_c.path, record, drive_c.path));

    // Send File by key, into ROMS.
    ASSERT_NO_FATAL_FAILURE(Enter_Roms_In_Send_File(s));
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 4, "GAME.BIN")) << s.dump();
    // Then a click on GAME.BIN, the third row.
    s.click(kX + 6, kY + 4);
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    exec_fixture::Record sent = exec_fixture::read_record(record);
    ASSERT_TRUE(sent.ended) << s.dump();
    ASSERT_EQ(sent.argv.size(), 2u);
    EXPECT_EQ(sent.argv[1], "-f -tSEND C:\\ROMS\\GAME.BIN");
    fs::remove(record);
    s.send(" ");
    ASSERT_TRUE(s.wait_text(63, 19, " Cart Dumping ")) << s.dump();

    // Cart Dumping by its button, opening where the last choice was made, to a new name.
    s.click(66, 19);
    ASSERT_TRUE(s.wait_text(kX + 14, kY, "   Enter Save Name   ")) << s.dump();
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\ROMS\\*.*"; })) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Type_Path(s, "C:\\ROMS\\DUMP.BIN"));
    s.send("\r");
    // The reload: nothing is called DUMP.BIN yet, so the list empties.
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return !v.cursor().visible && Path_Field(v) == "C:\\ROMS\\DUMP.BIN" &&
               v.text(kX + 4, kY + 2, 13) == std::string(13, ' ');
    })) << s.dump();
    s.send("o");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    exec_fixture::Record dumped = exec_fixture::read_record(record);
    ASSERT_TRUE(dumped.ended) << s.dump();
    ASSERT_EQ(dumped.argv.size(), 2u);
    EXPECT_EQ(dumped.argv[1], "-f -tTEST C:\\ROMS\\DUMP.BIN");
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
    const std::string cfg = Read_File(drive_c.path / "TOLVANE.CFG");
    ASSERT_GE(cfg.size(), 16u);
    // Eight option bytes, Bank and Address with their carriage returns, then Path.
    EXPECT_EQ(cfg.substr(16, 12), "C:\\ROMS\\*.*\r");
}

// A tool that failed, and one that is not there, are told apart from a success.
TEST(Transfers, TheScreenSaysHowTheToolEnded) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    std::ofstream(drive_c.path / "GAME.BIN", std::ios::binary) << "rom";
    const fs::path tool = Install_Fixture_Tool(drive_c.path);

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_With_Fixture_Tool(
        s, drive_c.path, (logs.path / "record.txt").string(), drive_c.path,
        {{"FIXTURE_TOOL_OUTPUT", "No cartridge answers on LPT1\\r\\n"}, {"FIXTURE_TOOL_EXIT", "3"}}));

    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(s.text(0, 0, 28), "No cartridge answers on LPT1");
    EXPECT_EQ(s.text(0, 1, 32), "7800CTRL.EXE ended with status 3");
    EXPECT_EQ(s.cell(0, 1).fg, 9) << "bright red";
    EXPECT_EQ(s.cell(0, 1).bg, 0);
    EXPECT_EQ(s.text(25, 6, 31), "*** Press a Key to Continue ***");
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    fs::remove(tool);
    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(s.text(0, 0, 34), "7800CTRL.EXE was not found in C:\\ ") << "the current directory, as DOS names it";
    // The host folder beside it, and the ways out, on as many rows as they take.
    const std::string missing =
        "7800CTRL.EXE was not found in C:\\ (" + drive_c.path.string() + "): put it there, or set TOLVANE_TOOL";
    const int rows = static_cast<int>(missing.size() + 79) / 80;
    std::string shown;
    for (int row = 0; row < rows; ++row) shown += s.text(0, row, 80);
    EXPECT_EQ(shown.substr(0, missing.size()), missing) << s.dump();
    EXPECT_EQ(s.text(25, rows + 4, 31), "*** Press a Key to Continue ***");
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// Started in C:\\TOOLS, Tolvane looks for the tool and keeps its settings
// there, and the tail still names the file by its DOS path.
TEST(Transfers, TheStartDirectoryIsTheCurrentDirectory) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    const fs::path tools = drive_c.path / "tools";
    fs::create_directories(tools);
    std::ofstream(drive_c.path / "GAME.BIN", std::ios::binary) << "rom";
    const std::string record = (logs.path / "record.txt").string();

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_With_Fixture_Tool(s, drive_c.path, record, tools));
    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(s.text(0, 0, 39), "7800CTRL.EXE was not found in C:\\TOOLS ") << s.dump();
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    Install_Fixture_Tool(tools);
    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    exec_fixture::Record sent = exec_fixture::read_record(record);
    ASSERT_TRUE(sent.ended) << s.dump();
    EXPECT_EQ(sent.argv.at(1), "-f -tSEND C:\\GAME.BIN");
    EXPECT_EQ(sent.values["cwd"], tools.string());
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
    EXPECT_TRUE(fs::exists(tools / "TOLVANE.CFG")) << "the settings are kept where Tolvane was started";
    EXPECT_FALSE(fs::exists(drive_c.path / "TOLVANE.CFG"));
}

// TOLVANE_TOOL names a tool of any name outside every drive; the screen runs
// it with the tail and the current directory it gives 7800CTRL.EXE.
TEST(Transfers, TheScreenRunsTheToolTolvaneToolNames) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    ASSERT_FALSE(logs.path.empty());
    std::ofstream(drive_c.path / "GAME.BIN", std::ios::binary) << "rom";
    const fs::path tool = logs.path / "flash";
    fs::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", tool);
    ::chmod(tool.c_str(), 0755);
    const std::string record = (logs.path / "record.txt").string();

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_With_Fixture_Tool(s, drive_c.path, record, drive_c.path, {{"TOLVANE_TOOL", tool.string()}}));
    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    const exec_fixture::Record sent = exec_fixture::read_record(record);
    ASSERT_TRUE(sent.ended) << s.dump();
    EXPECT_EQ(sent.argv.at(1), "-f -tSEND C:\\GAME.BIN");
    EXPECT_EQ(sent.values.at("cwd"), drive_c.path.string());
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    fs::remove(tool);
    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    const std::string line = "TOLVANE_TOOL names " + tool.string() + ", which was not found";
    EXPECT_EQ(s.text(0, 0, static_cast<int>(std::min<size_t>(line.size(), 80))), line.substr(0, 80)) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// A dump asks before it replaces a file; Ok on a mask sends nothing.
TEST(Transfers, NothingLostByADumpNothingSentThatIsNotThere) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    fs::create_directories(drive_c.path / "ROMS");
    std::ofstream(drive_c.path / "ROMS" / "COMBAT.BIN", std::ios::binary) << "my only copy";
    Install_Fixture_Tool(drive_c.path);
    const std::string record = (logs.path / "record.txt").string();

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_With_Fixture_Tool(s, drive_c.path, record, drive_c.path));
    const std::string question = "C:\\ROMS\\COMBAT.BIN exists. Replace it? (Y/N)";

    Choose_By_Path(s, "c", "C:\\ROMS\\COMBAT.BIN");
    ASSERT_TRUE(s.wait_text(0, 0, question)) << s.dump();
    s.send("n");
    ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << "straight back to the main screen\n" << s.dump();
    EXPECT_FALSE(fs::exists(record)) << "the tool did not run";

    Choose_By_Path(s, "c", "C:\\ROMS\\COMBAT.BIN");
    ASSERT_TRUE(s.wait_text(0, 0, question)) << s.dump();
    s.send("Y");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(exec_fixture::read_record(record).argv.at(1), "-f -tTEST C:\\ROMS\\COMBAT.BIN");
    EXPECT_EQ(s.text(0, 0, 12), "Fixture tool");
    fs::remove(record);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    // The selector opens on C:\\ROMS\\*.*; Ok at once takes the mask.
    s.send("s");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(kX + 3, kY + 15, 9) == "File Size" && Path_Field(v) == "C:\\ROMS\\*.*";
    })) << s.dump();
    s.send("o");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(s.text(0, 0, 44), "C:\\ROMS\\*.* names no file: nothing was sent.");
    EXPECT_FALSE(fs::exists(record)) << "the tool did not run";
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// At 70 x 20 nobody sees the screen: s, Tab, Enter must not send a file.
TEST(Transfers, KeysTypedInAWindowTooSmallAreDropped) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    std::ofstream(drive_c.path / "GAME.BIN", std::ios::binary) << "rom";
    Install_Fixture_Tool(drive_c.path);
    const std::string record = (logs.path / "record.txt").string();

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(Start_With_Fixture_Tool(s, drive_c.path, record, drive_c.path));
    s.resize(70, 20);
    ASSERT_TRUE(s.wait_contains("Keys wait for a larger window")) << s.dump();
    EXPECT_TRUE(s.contains("at least 80 × 25 (it is 70 × 20)"));
    s.clear_output();
    // One key at a time, as a user types: each would act unseen.
    for (const char* key : {"s", "\t", "\x1b[B", "\x1b[B", "\r", "\r", "o"}) {
        s.send(key);
        s.drain(std::chrono::milliseconds(60));
    }
    s.drain(std::chrono::milliseconds(300));
    const size_t bells = static_cast<size_t>(std::count(s.output().begin(), s.output().end(), '\a'));
    EXPECT_GE(bells, 1u);
    EXPECT_LE(bells, 3u) << "at most a few bells a second";
    EXPECT_FALSE(fs::exists(record)) << "no file was sent";
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << s.dump();
    s.drain(std::chrono::milliseconds(200));
    EXPECT_NE(s.text(16, 3, 1), "╔") << "no selector opened unseen\n" << s.dump();
    EXPECT_FALSE(s.contains("Press a Key")) << s.dump();

    // Ctrl+C still ends Tolvane while the window is too small, saving the settings.
    s.resize(70, 20);
    ASSERT_TRUE(s.wait_contains("Keys wait for a larger window")) << s.dump();
    s.send("\x03");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(fs::exists(drive_c.path / "TOLVANE.CFG"));
}

// Keys typed while the tool runs are the tool's: its terminal echoes them, it
// reads what it wants, and none of them acts on Tolvane after it ends. A key
// typed after it has ended ends the prompt.
TEST(Transfers, KeysTypedWhileTheToolRunsAreTheToolsAlone) {
    TempDir drive_c{"transfer"}, logs{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    std::ofstream(drive_c.path / "GAME.BIN", std::ios::binary) << "rom";
    Install_Fixture_Tool(drive_c.path);
    const std::string record = (logs.path / "record.txt").string();

    VtermSession s;
    ASSERT_NO_FATAL_FAILURE(
        Start_With_Fixture_Tool(s, drive_c.path, record, drive_c.path, {{"FIXTURE_TOOL_READ", "1"}}));
    Choose_By_Path(s, "s", "C:\\GAME.BIN");
    ASSERT_TRUE(s.wait_for([&](const VtermSession&) { return fs::exists(record); })) << s.dump();
    // The line it reads, then a space (the prompt's key), a (send again) and q (quit).
    s.send("hi\r a q q");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(exec_fixture::read_record(record).inputs, std::vector<std::string>{"hi"});
    fs::remove(record);
    s.drain(std::chrono::milliseconds(500));
    EXPECT_TRUE(s.contains("*** Press a Key to Continue ***")) << "the prompt waits on\n" << s.dump();
    EXPECT_TRUE(s.running());
    s.send("x");
    ASSERT_TRUE(s.wait_text(73, 24, "Quit")) << s.dump();
    s.drain(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(record)) << "no second send";
    EXPECT_TRUE(s.running()) << "no quit";
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// The wrapper script of the README, run as 7800CTRL.EXE over a stand-in for a
// Linux transfer program: it finds the host file of an alias, and the action.
std::string Readme_Wrapper_Script() {
    const std::string readme = Read_File(fs::path(TOLVANE_SOURCE_DIR) / "README.md");
    const size_t section = readme.find("## Hooking up a real transfer program");
    if (section == std::string::npos) return {};
    size_t at = readme.find("\n    #!/bin/sh\n", section);
    if (at == std::string::npos) return {};
    ++at;
    std::string script;
    while (at < readme.size()) {
        const size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end - at);
        if (!line.empty() && line.rfind("    ", 0) != 0) break;
        script += (line.empty() ? "" : line.substr(4)) + "\n";
        at = end + 1;
    }
    while (script.size() > 1 && script[script.size() - 2] == '\n') script.pop_back();
    return script;
}

TEST(Transfers, TheReadmesWrapperScriptDrivesAHostProgram) {
    TempDir drive_c{"transfer"}, bin{"transfer"};
    ASSERT_FALSE(drive_c.path.empty());
    const std::string script = Readme_Wrapper_Script();
    ASSERT_NE(script.find("TOLVANE_FILE"), std::string::npos) << script;
    const fs::path tool = drive_c.path / "7800CTRL.EXE";
    std::ofstream(tool, std::ios::binary) << script;
    ::chmod(tool.c_str(), 0755);
    const fs::path log = bin.path / "cart-transfer.log";
    const fs::path program = bin.path / "cart-transfer";
    std::ofstream(program, std::ios::binary) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log.string()
                                             << "'\necho 'Transferred.'\n";
    ::chmod(program.c_str(), 0755);
    fs::create_directories(drive_c.path / "ROMS");
    const fs::path rom = drive_c.path / "ROMS" / "Pitfall II - Lost Caverns (USA).a26";
    std::ofstream(rom, std::ios::binary) << "rom";

    VtermSession s;
    const char* path = std::getenv("PATH");
    ASSERT_TRUE(s.start({TOLVANE_BINARY},
                        {{"TOLVANE_DRIVES", "C=" + drive_c.path.string()},
                         {"PATH", bin.path.string() + ":" + (path ? path : "/usr/bin:/bin")}},
                        drive_c.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();

    Choose_By_Path(s, "s", "C:\\ROMS\\PITFAL~1.A26");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(s.text(0, 0, 12), "Transferred.") << s.dump();
    EXPECT_FALSE(s.contains("7800CTRL.EXE")) << "a success says nothing of itself\n" << s.dump();
    EXPECT_EQ(Read_File(log), "--port\n/dev/parport0\n--write\n" + rom.string() + "\n");
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    // A dump into a new file: the path it will be created at.
    Choose_By_Path(s, "c", "C:\\ROMS\\NEW.BIN");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(Read_File(log), "--port\n/dev/parport0\n--type\nTEST\n--read\n" + (drive_c.path / "ROMS" / "NEW.BIN").string() + "\n");
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

}  // namespace
