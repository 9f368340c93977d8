#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/exec_fixture.h"
#include "platform/runtime.h"
#include "platform/keymap.h"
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
        {"no program", [](const LaunchDir& d) { d.write_file("7800CTRL.EXE", "MZ not for this machine\n", 0755); }, 33},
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
