#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/exec_fixture.h"
#include "platform/runtime.h"
#include "platform/keymap.h"
#include "support/dos_programs.h"
#include "support/fresh.h"
#include "system/files.h"
#include "system/launch.h"

namespace {

using exec_fixture::LaunchDir;

TEST(Exec, TheTailArrivesWholeAsOneArgument) {
    struct Case { const char* name; std::string tail; };
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += static_cast<char>('A' + i % 26);
    eighty[10] = ' ';
    eighty[40] = ' ';
    const Case cases[] = {
        {"80 characters, blanks inside", eighty},
        {"empty", ""},
        {"a blank at each end", " -f C:\\X.BIN "},
        {"the longest the loader takes", std::string(126, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh_Program();
        LaunchDir dir;
        dir.install_tool("7800CTRL.EXE");
        Error = 99;
        Exec("7800CTRL.EXE ", c.tail.c_str());
        EXPECT_EQ(Error, 0);
        const exec_fixture::Record r = dir.record();
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.argc, 2);
        ASSERT_EQ(r.argv.size(), 2u);
        EXPECT_EQ(r.argv[1], c.tail);
    }
}

TEST(Exec, ErrorsOfTheLoader) {
    struct Case { const char* name; void (*prepare)(const LaunchDir&); BYTE error; };
    const Case cases[] = {
        {"started", [](const LaunchDir& d) { d.install_tool("7800CTRL.EXE"); }, 0},
        {"missing", [](const LaunchDir&) {}, 24},
        {"may not be run", [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "\x7f" "ELF", 0644); }, 27},
        {"a directory", [](const LaunchDir& d) { d.make_dir("7800CTRL.EXE"); }, 27},
        {"no program", [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "not for this machine\n", 0755); }, 33},
        // A DOS program goes to a DOS emulator; with none to be had it cannot start.
        {"a DOS program and no emulator",
         [](const LaunchDir& d) {
             d.write_file("7800CTRL.EXE", "MZ\x90\x00 for DOS", 0644);
             Exec_Dos_Emulator("/nonexistent/dosbox", "TOLVANE_DOS");
         },
         33},
        {"no program, empty", [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "", 0755); }, 33},
        {"the current directory has gone", [](const LaunchDir& d) { std::filesystem::remove_all(d.path()); }, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh_Program();
        LaunchDir dir;
        c.prepare(dir);
        Exec("7800CTRL.EXE ", "-f");
        EXPECT_EQ(Error, c.error);
    }
}

TEST(Exec, AnEnvironmentTheLoaderCannotTakeIsABadEnvironment) {
    Fresh_Program();
    LaunchDir dir;
    dir.install_tool("7800CTRL.EXE");
    // Longer than the kernel takes for one environment string.
    exec_fixture::ScopedEnv huge("TOLVANE_TEST_HUGE", std::string(256 * 1024, 'x'));
    Exec("7800CTRL.EXE ", "-f");
    EXPECT_EQ(Error, 32);
    EXPECT_FALSE(dir.record().exists);
}

TEST(Exec, AFailedLaunchLeavesTheCallerAsItWas) {
    Fresh_Program();
    LaunchDir dir;
    platform::Machine& pc = platform::pc();
    for (int i = 0; i < platform::kPages * platform::kPageBytes; ++i) pc.video.memory()[i] = static_cast<uint8_t>(i * 7);
    pc.video.set_active_page(1);
    pc.video.set_cursor(1, 12, 7);
    pc.keyboard.push(platform::keys::for_char('q'));
    pc.keyboard.push(platform::keys::Enter);
    std::array<uint8_t, platform::kPages * platform::kPageBytes> before{};
    std::memcpy(before.data(), pc.video.memory(), before.size());

    Exec("7800CTRL.EXE ", "-f -tSEND C:\\GAME.BIN");

    EXPECT_EQ(Error, 24);
    EXPECT_EQ(std::memcmp(before.data(), pc.video.memory(), before.size()), 0);
    EXPECT_EQ(pc.video.active_page(), 1);
    EXPECT_EQ(pc.video.cursor(1).col, 12);
    EXPECT_EQ(pc.video.cursor(1).row, 7);
    // The keys were not offered to a program that never ran.
    ASSERT_EQ(pc.keyboard.count(), 2);
    EXPECT_EQ(pc.keyboard.pop(), platform::keys::for_char('q'));
    EXPECT_EQ(pc.keyboard.pop(), platform::keys::Enter);
}

TEST(Exec, ATailTooLongForTheLoaderIsNotLaunched) {
    Fresh_Program();
    LaunchDir dir;
    dir.install_tool("7800CTRL.EXE");
    Exec("7800CTRL.EXE ", std::string(127, 'x').c_str());
    EXPECT_EQ(Error, 1);
    EXPECT_FALSE(dir.record().exists);
}

// The transfer screen tells the user why a tool did not start.
TEST(Exec, AFailedLaunchSaysWhyInWords) {
    struct Case { const char* name; void (*prepare)(const LaunchDir&); BYTE error; const char* words; };
    const Case cases[] = {
        {"missing", [](const LaunchDir&) {}, 24, ""},
        {"not executable", [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "#!/bin/sh\n", 0644); }, 27,
         "not executable"},
        {"a directory", [](const LaunchDir& d) { d.make_dir("7800CTRL.EXE"); }, 27, "a directory"},
        {"a DOS program whose emulator is not there",
         [](const LaunchDir& d) {
             d.write_file("7800CTRL.EXE", "MZ\x90\x00 for DOS", 0755);
             Exec_Dos_Emulator("/nonexistent/dosbox", "TOLVANE_DOS");
         },
         33, "a DOS program, and TOLVANE_DOS names /nonexistent/dosbox, which was not found"},
        {"no program at all", [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "", 0755); }, 33,
         "not a program for this system"},
        // The loader reports the interpreter's absence as ENOENT, which must not read as a missing tool.
        {"a script whose interpreter is missing",
         [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "#!/nonexistent/interpreter\n", 0755); }, 33,
         "the interpreter it names is missing"},
        {"the current directory has gone", [](const LaunchDir& d) { std::filesystem::remove_all(d.path()); }, 25,
         "the current directory has gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh_Program();
        LaunchDir dir;
        c.prepare(dir);
        Exec("7800CTRL.EXE ", "-f");
        EXPECT_EQ(Error, c.error);
        STRING words;
        Exec_Fault_Text(words);
        EXPECT_STREQ(words, c.words);
        EXPECT_EQ(Exec_Return_Code(), 0) << "nothing ran";
    }
}

TEST(Exec, TheReturnCodeTellsHowTheProgramEnded) {
    struct Case { const char* variable; const char* value; WORD code; const char* signal_name; };
    const Case cases[] = {
        {"FIXTURE_TOOL_EXIT", "0", 0x0000, nullptr},
        {"FIXTURE_TOOL_EXIT", "3", 0x0003, nullptr},
        {"FIXTURE_TOOL_EXIT", "255", 0x00FF, nullptr},
        {"FIXTURE_TOOL_SIGNAL", "15", 0x010F, "SIGTERM"},
        {"FIXTURE_TOOL_SIGNAL", "9", 0x0109, "SIGKILL"},
        {"FIXTURE_TOOL_SIGNAL", "11", 0x010B, "SIGSEGV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        Fresh_Program();
        LaunchDir dir;
        dir.install_tool("7800CTRL.EXE");
        exec_fixture::ScopedEnv how(c.variable, c.value);
        Exec("7800CTRL.EXE ", "-f");
        EXPECT_EQ(Error, 0) << "it ran";
        EXPECT_EQ(Exec_Return_Code(), c.code);
        if (c.signal_name) {
            STRING name;
            Exec_Signal_Name(name, static_cast<BYTE>(c.code & 0xFF));
            EXPECT_STREQ(name, c.signal_name);
        }
        // A launch that fails afterwards reports no status of the earlier run.
        std::filesystem::remove(dir.path() + "/7800CTRL.EXE");
        Exec("7800CTRL.EXE ", "-f");
        EXPECT_EQ(Exec_Return_Code(), 0);
    }
}

// A wrapper script cannot turn an alias back into a host path: the tool is told it.
TEST(ExecToolFile, TheToolLearnsTheHostPathTheActionAndTheDriveMap) {
    struct Case { const char* name; const char* file; const char* action; const char* host; };
    const Case cases[] = {
        {"an alias of a long name", "C:\\ROMS\\PITFAL~1.A26", "send", "/ROMS/Pitfall II - Lost Caverns (USA).a26"},
        {"a name typed in another case", "c:\\roms\\my_game.bin", "send", "/ROMS/MY_GAME.BIN"},
        {"a dump into a new file", "C:\\ROMS\\NEW.BIN", "dump", "/ROMS/NEW.BIN"},
        {"a file in the root", "C:\\GAME.A78", "dump", "/GAME.A78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh_Program();
        LaunchDir dir;
        dir.install_tool("7800CTRL.EXE");
        dir.make_dir("ROMS");
        dir.write_file("ROMS/Pitfall II - Lost Caverns (USA).a26", "rom", 0644);
        dir.write_file("ROMS/MY_GAME.BIN", "rom", 0644);
        // Whatever map Tolvane was given, the tool sees the one in force.
        exec_fixture::ScopedEnv stale("TOLVANE_DRIVES", "C=/somewhere/else");
        Exec_Tool_File(c.file, c.action);
        EXPECT_EQ(Error, 0);
        const std::string tail = std::string("-f -tSEND ") + c.file;
        Exec("7800CTRL.EXE ", tail.c_str());
        ASSERT_EQ(Error, 0);
        exec_fixture::Record r = dir.record();
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.argv.at(1), tail) << "the tail itself is unchanged";
        EXPECT_EQ(r.values["tolvane_file"], dir.path() + c.host);
        EXPECT_EQ(r.values["tolvane_action"], c.action);
        EXPECT_EQ(r.values["tolvane_drives"], "C=" + dir.path());

        // The next launch names no file of its own.
        Exec("7800CTRL.EXE ", tail.c_str());
        r = dir.record();
        EXPECT_EQ(r.values["tolvane_file"], "(unset)");
        EXPECT_EQ(r.values["tolvane_action"], "(unset)");
    }
}

// A DOS tool under its emulator opens, under the tail's DOS path, the bytes
// the launch was handed (the watch's copy of what it checked), not the file
// as it stands now; and only that one launch has them.
TEST(ExecToolFile, ADosToolOpensTheBytesHandedToItUnderTheTailsPath) {
    ASSERT_TRUE(dos_programs::Dosbox_On_Path()) << "dosbox is a test dependency: make deps installs it";
    Fresh_Program();
    LaunchDir dir;
    std::filesystem::copy_file(dos_programs::Program("DIGEST.EXE"), dir.path() + "/7800CTRL.EXE");
    dir.make_dir("ROMS");
    dir.write_file("ROMS/GAME.BIN", "written again since", 0644);
    dir.write_file("checked.bin", "the bytes checked", 0600);
    const auto row = [](int r) {
        std::string text;
        for (int col = 0; col < 80; ++col) text += static_cast<char>(platform::pc().video.page(0)[r * 160 + col * 2]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };

    Exec_Tool_File("C:\\ROMS\\GAME.BIN", "send");
    Exec_Tool_Host_File((dir.path() + "/checked.bin").c_str());
    Exec("7800CTRL.EXE ", "-f -tSEND C:\\ROMS\\GAME.BIN");
    EXPECT_EQ(Error, 0);
    EXPECT_EQ(row(0), dos_programs::Digest_Line("the bytes checked"));
    EXPECT_EQ(Exec_Return_Code(), 0);

    // The bytes as read and checked, handed over themselves.
    const std::string read = "the bytes read";
    Exec_Tool_File("C:\\ROMS\\GAME.BIN", "send");
    Exec_Tool_Bytes(reinterpret_cast<const BYTE*>(read.data()), static_cast<DWORD>(read.size()));
    Exec("7800CTRL.EXE ", "-f -tSEND C:\\ROMS\\GAME.BIN");
    EXPECT_EQ(row(1), dos_programs::Digest_Line(read));

    Exec("7800CTRL.EXE ", "-f -tSEND C:\\ROMS\\GAME.BIN");
    EXPECT_EQ(row(2), "CANNOT READ") << "nothing was handed to this launch";
    EXPECT_EQ(Exec_Return_Code(), 2);
}

TEST(ExecToolFile, AFreshProgramNamesNoFile) {
    Fresh_Program();
    LaunchDir dir;
    dir.install_tool("7800CTRL.EXE");
    Exec_Tool_File("C:\\GAME.BIN", "send");
    Fresh_Program();  // a file named, then a fresh start before any launch
    Exec("7800CTRL.EXE ", "-f");
    EXPECT_EQ(dir.record().values["tolvane_file"], "(unset)");
}

TEST(ExecToolFile, AFileInADirectoryThatIsNotThereNamesNothing) {
    Fresh_Program();
    LaunchDir dir;
    dir.install_tool("7800CTRL.EXE");
    Exec_Tool_File("C:\\NOWHERE\\NEW.BIN", "dump");
    EXPECT_EQ(Error, 25);
    Exec("7800CTRL.EXE ", "-f");
    EXPECT_EQ(dir.record().values["tolvane_file"], "(unset)");
}

// ---- The critical-error trap -------------------------------------------------------

BYTE Earlier_Handler(BYTE) { return 0; }

TEST(ErrorDriver, OnInstallsTheTrapAndOffPutsBackWhatWasThere) {
    Fresh_Program();
    platform::dos::set_critical_handler(Earlier_Handler);
    Error_Driver_On();
    EXPECT_EQ(platform::dos::critical_handler(), &Error_Driver);
    Error_Driver_Off();
    EXPECT_EQ(platform::dos::critical_handler(), &Earlier_Handler);

    Fresh_Program();
    Error_Driver_On();
    EXPECT_EQ(platform::dos::critical_handler(), &Error_Driver);
    Error_Driver_Off();
    EXPECT_EQ(platform::dos::critical_handler(), nullptr);
}

TEST(ErrorDriver, RecordsTheDeviceErrorAndAnswersFail) {
    struct Case { BYTE device_error; BYTE error; };
    const Case cases[] = {{0, 10}, {2, 12}, {10, 20}, {11, 21}, {12, 22}, {15, 25}};
    for (const Case& c : cases) {
        Fresh_Program();
        EXPECT_EQ(Error_Driver(c.device_error), 3);
        EXPECT_EQ(Error, c.error) << int(c.device_error);
    }
}

}  // namespace
