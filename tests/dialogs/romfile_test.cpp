// The one reader of ROM images: what stands at a DOS path, the image read
// whole with its digests and verdict, and each image a value of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/known_images.h"
#include "dialogs/romfile.h"
#include "platform/dos/dos.h"
#include "support/fresh.h"
#include "support/rom_images.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class Reader : public ::testing::Test {
protected:
    void SetUp() override {
        Fresh_Program();
        ASSERT_FALSE(drive_.path.empty());
        ASSERT_EQ(platform::dos::configure_drives(("C=" + drive_.path.string()).c_str()).words, "");
    }
    void TearDown() override { platform::dos::configure_drives(nullptr); }
    void Put(const std::string& name, const rom_images::Image& bytes) {
        std::ofstream(drive_.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TempDir drive_{"romfile"};
};

// Each case: a DOS path, what the reader makes of it, and what it then holds.
TEST_F(Reader, TellsWhatStandsAtThePath) {
    Put("GAME.BIN", rom_images::Filler(4096));
    fs::create_directory(drive_.path / "ROMS");
    ASSERT_EQ(::mkfifo((drive_.path / "PIPE").c_str(), 0644), 0);
    {
        std::ofstream huge(drive_.path / "HUGE.BIN", std::ios::binary);
    }
    fs::resize_file(drive_.path / "HUGE.BIN", 3u << 20);  // sparse: nothing of it is read
    struct Case {
        const char* path;
        BYTE result;
        const char* kind;
        DWORD size;
        bool read;  // bytes, digests and a verdict of its bytes
        const char* fault;
    };
    const Case cases[] = {
        {"C:\\GAME.BIN", Image_File, "", 4096, true, ""},
        {"C:\\*.BIN", Image_Unnamed, "", 0, false, ": no such file"},
        {"C:\\ROMS\\", Image_Unnamed, "", 0, false, ": no such file"},
        {"C:\\NONE.BIN", Image_No_File, "", 0, false, ": no such file"},
        {"C:\\ROMS", Image_Directory, "", 0, false, ": is a directory"},
        {"C:\\PIPE", Image_Not_A_File, "a FIFO", 0, false, ": is a FIFO, not a file"},
        {"C:\\HUGE.BIN", Image_Too_Large, "", 3u << 20, false, ": 3,145,728 bytes, more than any ROM image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Image image = Read_Image(c.path);
        EXPECT_EQ(image.result, c.result);
        EXPECT_STREQ(image.path, c.path);
        EXPECT_STREQ(image.kind, c.kind);
        EXPECT_EQ(image.size, c.size);
        EXPECT_EQ(image.bytes.size(), c.read ? c.size : 0u);
        EXPECT_EQ(std::strlen(image.md5), c.read ? 32u : 0u);
        EXPECT_EQ(std::strlen(image.crc32), c.read ? 8u : 0u);
        EXPECT_EQ(image.verdict.size, c.read || c.result == Image_Too_Large ? c.size : 0u);
        STRING fault;
        Image_Fault(fault, image);
        EXPECT_STREQ(fault, c.fault);
        // A look tells the same of the path, and reads nothing.
        const Image looked = Look_At_Image(c.path);
        EXPECT_EQ(looked.result, c.result);
        EXPECT_EQ(looked.size, c.size);
        EXPECT_TRUE(looked.bytes.empty());
        EXPECT_STREQ(looked.md5, "");
    }
}

// The DOS name of "stars.dpcp" cuts its extension to .DPC, another scheme:
// the verdict goes by the host's name, the lines by the DOS name.
TEST_F(Reader, TheSchemeOfTheExtensionIsTheHostNames) {
    Put("stars.dpcp", rom_images::Filler(10495));
    const Image image = Read_Image("C:\\STARS~1.DPC");
    ASSERT_EQ(image.result, Image_File);
    EXPECT_STREQ(Image_Name(image), "STARS~1.DPC");
    EXPECT_EQ(image.verdict.scheme, "DPC+");
    EXPECT_EQ(image.verdict.source, rom::Source::file_name);
}

// What a send checked is what it sends: a later read leaves an image read
// before it as it was.
TEST_F(Reader, EachImageKeepsItsOwnBytes) {
    const rom_images::Image first = rom_images::Filler(2048, 1);
    Put("A.BIN", first);
    Put("B.BIN", rom_images::Filler(8192, 2));
    const Image a = Read_Image("C:\\A.BIN");
    const Image b = Read_Image("C:\\B.BIN");
    EXPECT_EQ(a.bytes, first);
    EXPECT_STRNE(a.md5, b.md5);
    EXPECT_EQ(b.bytes.size(), 8192u);
}

// The reader asks the reference's database by the image's md5: where it
// names a scheme, that is the image's, and it names the image.
TEST_F(Reader, AKnownImageIsAsTheDatabaseHasIt) {
    Put("TWO.BIN", rom_images::Filler(32768));
    const std::string md5 = Read_Image("C:\\TWO.BIN").md5;
    Known_Images_Take(("Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_Type\n" + md5 + "|Two in One|Someone|2IN1\n").c_str(), "");
    const Image image = Read_Image("C:\\TWO.BIN");
    EXPECT_EQ(image.verdict.scheme, "2IN1");
    EXPECT_EQ(image.verdict.source, rom::Source::database);
    EXPECT_EQ(image.verdict.title, "Two in One");
    EXPECT_EQ(image.verdict.maker, "Someone");
}

// A file too large to read whole is told by its first 8K, on both roads: a
// movie cartridge, whatever its size, else no ROM image.
TEST_F(Reader, AFileTooLargeIsToldByItsFirstBytes) {
    rom_images::Image movie = rom_images::Filler(8192);
    rom_images::Plant(movie, 0, {'M', 'V', 'C', 0});
    Put("MOVIE.BIN", movie);
    fs::resize_file(drive_.path / "MOVIE.BIN", 5u << 20);
    Put("NOISE.BIN", rom_images::Filler(8192));
    fs::resize_file(drive_.path / "NOISE.BIN", 5u << 20);
    for (const bool by_host : {false, true}) {
        SCOPED_TRACE(by_host ? "by its host path" : "by its DOS path");
        const Image m = by_host ? Read_Host_Image((drive_.path / "MOVIE.BIN").c_str()) : Read_Image("C:\\MOVIE.BIN");
        EXPECT_EQ(m.result, Image_Too_Large);
        EXPECT_EQ(m.verdict.scheme, "MVC");
        EXPECT_EQ(m.verdict.size, 5u << 20);
        EXPECT_TRUE(m.bytes.empty());
        EXPECT_STREQ(m.md5, "");
        const Image n = by_host ? Read_Host_Image((drive_.path / "NOISE.BIN").c_str()) : Read_Image("C:\\NOISE.BIN");
        EXPECT_EQ(n.result, Image_Too_Large);
        EXPECT_EQ(n.verdict.not_rom, "its 5,242,880 bytes are more than any scheme takes");
    }
}

// The host path's reader tells what stands there as the DOS path's does.
TEST_F(Reader, AHostPathIsReadAsADosPathIs) {
    Put("GAME.BIN", rom_images::Filler(4096));
    fs::create_directory(drive_.path / "ROMS");
    ASSERT_EQ(::mkfifo((drive_.path / "PIPE").c_str(), 0644), 0);
    fs::create_symlink(drive_.path / "GONE", drive_.path / "DANGLING");
    struct Case {
        const char* name;
        BYTE result;
        const char* fault;
    };
    const Case cases[] = {
        {"GAME.BIN", Image_File, ""},
        {"NONE.BIN", Image_No_File, ": no such file"},
        {"ROMS", Image_Directory, ": is a directory"},
        {"PIPE", Image_Not_A_File, ": is a FIFO, not a file"},
        {"DANGLING", Image_Not_A_File, ": is a link to nothing, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = Read_Host_Image((drive_.path / c.name).c_str());
        EXPECT_EQ(image.result, c.result);
        STRING fault;
        Image_Fault(fault, image);
        EXPECT_STREQ(fault, c.fault);
    }
    // A writer's lock, as the DOS layer's writers take theirs: not read.
    Put("BUSY.BIN", rom_images::Filler(4096));
    const int writer = ::open((drive_.path / "BUSY.BIN").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const Image busy = Read_Host_Image((drive_.path / "BUSY.BIN").c_str());
    EXPECT_EQ(busy.result, Image_Locked);
    EXPECT_EQ(busy.result, Read_Image("C:\\BUSY.BIN").result);
    ::close(writer);
    EXPECT_EQ(Read_Host_Image((drive_.path / "BUSY.BIN").c_str()).result, Image_File);
    const Image by_host = Read_Host_Image((drive_.path / "GAME.BIN").c_str());
    const Image by_dos = Read_Image("C:\\GAME.BIN");
    EXPECT_EQ(by_host.bytes, by_dos.bytes);
    EXPECT_STREQ(by_host.md5, by_dos.md5);
    EXPECT_STREQ(by_host.crc32, by_dos.crc32);
    EXPECT_EQ(by_host.verdict.scheme, by_dos.verdict.scheme);
}

}  // namespace
