// The round trip on the virtual cartridge: Tolvane in a pseudo-terminal sends
// a generated ROM through tolvane-cart started as 7800CTRL.EXE, then dumps the
// cartridge into a new file with the type of the ROM's size, and the dump
// holds the ROM's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "platform/digest.h"
#include "platform/dos/dos.h"
#include "rom/rom.h"
#include "support/rom_images.h"
#include "support/e2e_views.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;

// The top rows as a person reads them: each without its trailing blanks, one
// blank between them, so that a line broken at a word reads whole.
std::string Top_Text(const VtermSession& v) {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        std::string line = v.text(0, row, 80);
        line.erase(line.find_last_not_of(' ') + 1);
        if (row > 0) text += ' ';
        text += line;
    }
    return text;
}

TEST(VirtualCartridge, ARomSentThroughTolvaneComesBackWholeInADumpOfItsType) {
    TempDir dir{"cart-e2e"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "ROMS");
    std::string rom(4096, '\0');
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    const std::string rom_name = "River Run (4K) v0.3.a26";
    std::ofstream(dir.path / "ROMS" / rom_name, std::ios::binary) << rom;
    fs::create_symlink(TOLVANE_CART_BINARY, dir.path / "7800CTRL.EXE");
    // The name the file selector shows for it.
    ASSERT_EQ(platform::dos::configure_drives(("C=" + dir.path.string()).c_str()).words, "");
    platform::dos::FindData found;
    ASSERT_EQ(platform::dos::find_first("C:\\ROMS\\*.A26", 0, found), 0);
    const std::string alias = found.name;

    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY},
                        {{"TOLVANE_DRIVES", "C=" + dir.path.string()}, {"TOLVANE_CART_SPEED", "0"}},
                        dir.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();

    // Send File: the root lists 7800CTRL.EXE, then ROMS; in ROMS the ROM follows "." and "..".
    ASSERT_NO_FATAL_FAILURE(Enter_Roms_In_Send_File(s));
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 4, alias)) << s.dump();
    s.click(kX + 6, kY + 4);
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_TRUE(s.contains("C:\\ROMS\\" + alias + ", 4096 bytes")) << s.dump();
    EXPECT_TRUE(s.contains("Done.")) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));

    // The type of a 4 KB game: Home picks the 2K game, Down the next.
    s.send("\x1b[H");
    ASSERT_TRUE(s.wait_text(33, 17, " 262K ")) << s.dump();
    s.send("\x1b[B");
    ASSERT_TRUE(s.wait_text(33, 17, " 264K ")) << s.dump();

    // Cart Dumping into a new file, its whole path typed.
    s.send("c");
    ASSERT_TRUE(s.wait_text(kX + 14, kY, "   Enter Save Name   ")) << s.dump();
    s.send("p");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cursor().visible; })) << s.dump();
    s.send("\x1bOP");  // F1 empties the field
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v).empty(); })) << s.dump();
    s.paste("C:\\BACK.BIN");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\BACK.BIN"; })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return !v.cursor().visible && v.text(kX + 4, kY + 2, 13) == std::string(13, ' ');
    })) << s.dump();
    s.send("o");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_TRUE(s.contains("264K 4K Game, 4096 bytes")) << s.dump();
    EXPECT_TRUE(s.contains("C:\\BACK.BIN, 4096 bytes")) << s.dump();
    EXPECT_TRUE(s.contains("Done.")) << s.dump();
    // Under the tool's output, what came back: read and told as an image.
    platform::Digest digest;
    digest.add(rom.data(), rom.size());
    const rom::Verdict back = rom::identify("BACK.BIN", {reinterpret_cast<const uint8_t*>(rom.data()), rom.size()});
    EXPECT_TRUE(s.contains("BACK.BIN: 4,096 bytes, " + back.scheme + ", md5 " + digest.md5_hex())) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));

    EXPECT_EQ(Read_File(dir.path / "BACK.BIN"), rom);
    // Nothing else was written: the settings, the cartridge and the dump.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        files.insert(entry.path().lexically_relative(dir.path).string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"7800CTRL.EXE", "BACK.BIN", "CARTRIDGE.BIN", "CARTRIDGE.TXT", "ROMS",
                                            "ROMS/" + rom_name, "TOLVANE.CFG"}));
}

// The fault a sends again against: a new build that sorts first must not
// take the alias of the file sent. The cartridge holds the file first sent,
// and its record names that host file.
TEST(VirtualCartridge, SendAgainAfterANewBuildSendsTheSameHostFile) {
    TempDir dir{"cart-again"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "ROMS");
    const auto rom = [](char fill) { return std::string(2048, fill); };
    std::ofstream(dir.path / "ROMS" / "mygame v1.bin", std::ios::binary) << rom('1');
    std::ofstream(dir.path / "ROMS" / "mygame v2.bin", std::ios::binary) << rom('2');
    fs::create_symlink(TOLVANE_CART_BINARY, dir.path / "7800CTRL.EXE");
    const fs::path v2 = dir.path / "ROMS" / "mygame v2.bin";
    const auto host_line = [&] {
        const std::string record = Read_File(dir.path / "CARTRIDGE.TXT");
        const size_t at = record.find("\nhost=");
        return at == std::string::npos ? std::string() : record.substr(at + 6, record.find('\n', at + 1) - at - 6);
    };

    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY},
                        {{"TOLVANE_DRIVES", "C=" + dir.path.string()}, {"TOLVANE_CART_SPEED", "0"}},
                        dir.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Enter_Roms_In_Send_File(s));
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 5, "MYGAME~2.BIN")) << s.dump();
    s.click(kX + 6, kY + 5);
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom('2'));
    EXPECT_EQ(host_line(), v2.string());

    std::ofstream(dir.path / "ROMS" / "mygame v0.bin", std::ios::binary) << rom('0');
    fs::remove(dir.path / "CARTRIDGE.BIN");
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    s.send("a");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_TRUE(s.contains("C:\\ROMS\\MYGAME~2.BIN, 2048 bytes")) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom('2'));
    EXPECT_EQ(host_line(), v2.string());

    fs::remove(v2);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    s.send("a");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_TRUE(s.contains("C:\\ROMS\\MYGAME~2.BIN is no longer there: nothing was sent.")) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom('2'));
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

// The 26F8 type chosen: a Pitfall II image goes without a word, since a
// send's tail names no type; a 3F image, which no type stands for, is asked
// about before the tool runs: N leaves the cartridge as it was (and a then
// sends the file of the last send that ran), Y sends.
TEST(VirtualCartridge, ASendOfAnImageTheCartridgeMayNotRunAsksBeforeTheToolRuns) {
    TempDir dir{"cart-ask"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "ROMS");
    std::string rom(10 * 1024, '\0');
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<char>("\x11\x22\x33\x44\x55\x66\x77"[i % 7]);
    std::ofstream(dir.path / "ROMS" / "Pitfall II - Lost Caverns (USA).a26", std::ios::binary) << rom;
    rom_images::Image miner = rom_images::Filler(8 * 1024);
    rom_images::Plant(miner, 100, {0x85, 0x3F});
    rom_images::Plant(miner, 200, {0x85, 0x3F});
    const std::string miner_bytes(miner.begin(), miner.end());
    std::ofstream(dir.path / "ROMS" / "MINER.BIN", std::ios::binary) << miner_bytes;
    const std::optional<std::string> concern = rom::send_concern(rom::identify("MINER.BIN", miner), "MINER.BIN");
    ASSERT_TRUE(concern.has_value());
    const std::string question = *concern + " Send it anyway? (Y/N)";
    fs::create_symlink(TOLVANE_CART_BINARY, dir.path / "7800CTRL.EXE");
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY},
                        {{"TOLVANE_DRIVES", "C=" + dir.path.string()}, {"TOLVANE_CART_SPEED", "0"}},
                        dir.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    s.send("\x1b[H");
    ASSERT_TRUE(s.wait_text(33, 17, " 262K ")) << s.dump();
    for (const char* type : {" 264K ", " 26P2 ", " 26F8 "}) {
        s.send("\x1b[B");
        ASSERT_TRUE(s.wait_text(33, 17, type)) << s.dump();
    }
    // Pitfall II, the last entry after "." "..", and MINER.BIN: sent at once.
    ASSERT_NO_FATAL_FAILURE(Enter_Roms_In_Send_File(s));
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 5, "PITFAL~1.A26")) << s.dump();
    s.send("\x1b[F");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 3); })) << s.dump();
    s.send("\r");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_FALSE(s.contains("Send it anyway?")) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    // MINER.BIN, the entry before it, in the directory the selector kept.
    s.send("s");
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 4, "MINER.BIN")) << s.dump();
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\ROMS\\*.*"; })) << s.dump();
    s.send("\t");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 0); })) << s.dump();
    s.send("\x1b[F");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 3); })) << s.dump();
    s.send("\x1b[A");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 2); })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.wait_for([&](const VtermSession& v) { return Top_Text(v).find(question) == 0; })) << s.dump();
    s.send("n");
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom) << "nothing was sent";
    // a sends the file of the last send that ran, Pitfall II, not the one declined.
    s.send("a");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_FALSE(s.contains("Send it anyway?")) << s.dump();
    EXPECT_TRUE(s.contains("C:\\ROMS\\PITFAL~1.A26")) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), rom);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    // MINER.BIN again, and Y this time.
    s.send("s");
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 4, "MINER.BIN")) << s.dump();
    s.send("\t");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 0); })) << s.dump();
    s.send("\x1b[F");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 3); })) << s.dump();
    s.send("\x1b[A");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 2); })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.wait_for([&](const VtermSession& v) { return Top_Text(v).find(question) == 0; })) << s.dump();
    s.send("y");
    ASSERT_NO_FATAL_FAILURE(Wait_For_Prompt(s));
    EXPECT_TRUE(s.contains("Done.")) << s.dump();
    EXPECT_EQ(Read_File(dir.path / "CARTRIDGE.BIN"), miner_bytes);
    ASSERT_NO_FATAL_FAILURE(Back_To_Main_Screen(s));
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

}  // namespace
