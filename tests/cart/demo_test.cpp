// The demo workspace `make run` starts Tolvane in: the virtual cartridge as
// 7800CTRL.EXE, generated ROMs named as people name them, its own settings,
// and a second run that leaves what the user changed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "cart/cart_run.h"
#include "rom/rom.h"
#include "support/temp_dir.h"

namespace {

using namespace cart_test;

ToolRun make_demo(const fs::path& dir) {
    return run({dir.string(), TOLVANE_CART_BINARY}, dir.parent_path(), {}, TOLVANE_TOOLS_DIR "/demo_workspace",
               "demo_workspace");
}

TEST(DemoWorkspace, HoldsTheCartridgeRomsOfEverySizeAndSettingsOpeningOnThem) {
    TempDir parent{"demo"};
    ASSERT_FALSE(parent.path.empty());
    const fs::path demo = parent.path / "demo";
    const ToolRun made = make_demo(demo);
    ASSERT_EQ(made.status, 0) << made.err;

    ASSERT_TRUE(fs::is_symlink(demo / "7800CTRL.EXE"));
    EXPECT_TRUE(fs::equivalent(demo / "7800CTRL.EXE", TOLVANE_CART_BINARY));
    EXPECT_TRUE(fs::read_symlink(demo / "7800CTRL.EXE").is_relative());

    size_t smallest = SIZE_MAX, largest = 0;
    bool blank = false, mixed_case = false, long_name = false;
    for (const auto& entry : fs::directory_iterator(demo / "ROMS")) {
        const std::string name = entry.path().filename().string();
        const size_t size = fs::file_size(entry.path());
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
        blank = blank || name.find(' ') != std::string::npos;
        mixed_case = mixed_case || (std::any_of(name.begin(), name.end(), ::isupper) &&
                                    std::any_of(name.begin(), name.end(), ::islower));
        long_name = long_name || name.size() > 12;
        // Each goes into the cartridge whole, named by its host path as Tolvane passes it.
        const ToolRun sent = run({"-tSEND C:\\ROMS\\ROM.BIN"}, demo, {{"TOLVANE_FILE", entry.path().string()}},
                             (demo / "7800CTRL.EXE").string());
        ASSERT_EQ(sent.status, 0) << name << sent.err;
        EXPECT_EQ(read_all(demo / "CARTRIDGE.BIN"), read_all(entry.path())) << name;
    }
    EXPECT_EQ(smallest, 2048u);
    EXPECT_EQ(largest, 128u * 1024);
    EXPECT_TRUE(blank && mixed_case && long_name);

    // The settings file in its byte layout, opening the selector on C:\ROMS with the command line shown.
    EXPECT_EQ(read_all(demo / "TOLVANE.CFG"),
              std::string("\x01\x09\x01\x00\x00\x01\x00\x00", 8) + "00\rF000\rC:\\ROMS\\*.*\r\x01");
}

// The demo's ROMs are what their names say, so that the selector's row and a
// send's question show a type for each, and a 7800 image is one.
TEST(DemoWorkspace, EachRomIsTheTypeItsNameSays) {
    TempDir parent{"demo"};
    ASSERT_FALSE(parent.path.empty());
    const fs::path demo = parent.path / "demo";
    ASSERT_EQ(make_demo(demo).status, 0);
    const std::map<std::string, std::string> want = {
        {"Star Drift (2K demo).a26", "262K"},
        {"river run v0.3.bin", "264K"},
        {"Bank Test F8 - 8K.A26", "26F8"},
        {"Cave Crawler (F6, 16K) [homebrew].a26", "26F6"},
        {"My 7800 Game - final FINAL.bin", "7832"},
        {"Super Tile Quest 128K (7800).BIN", "78SG"},
    };
    for (const auto& [name, type] : want) {
        const std::string bytes = read_all(demo / "ROMS" / name);
        const rom::Verdict v = rom::identify(
            name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(v.type, type) << name << ": " << rom::describe(v);
    }
}

TEST(DemoWorkspace, ASecondRunMakesOnlyWhatIsMissing) {
    TempDir parent{"demo"};
    ASSERT_FALSE(parent.path.empty());
    const fs::path demo = parent.path / "demo";
    ASSERT_EQ(make_demo(demo).status, 0);
    write_all(demo / "TOLVANE.CFG", "changed by the user");
    const fs::path first_rom = fs::directory_iterator(demo / "ROMS")->path();
    const std::string rom = read_all(first_rom);
    fs::remove(first_rom);
    fs::remove(demo / "7800CTRL.EXE");
    ASSERT_EQ(make_demo(demo).status, 0);
    EXPECT_EQ(read_all(demo / "TOLVANE.CFG"), "changed by the user");
    EXPECT_EQ(read_all(first_rom), rom);
    EXPECT_TRUE(fs::is_symlink(demo / "7800CTRL.EXE"));
}

}  // namespace
