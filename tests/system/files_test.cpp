// File access and the Error byte: the error rule, handles, a writer alone and readers shared,
// reading and writing bytes and lines.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "system/system_fixture.h"
#include "system/files.h"

namespace {

using Files = SystemTest;

TEST_F(Files, OpeningAnswersWithTheErrorRule) {
    Make_File("TOLVANE.CFG", "x");
    Make_Dir("ROMS");
    struct Case {
        const char* name;
        bool create;
        BYTE error;
    };
    const Case cases[] = {
        {"TOLVANE.CFG", false, 0},
        {"C:\\tolvane.cfg", false, 0},
        {"C:\\MISSING.CFG", false, 24},         // file not found
        {"C:\\NODIR\\TOLVANE.CFG", false, 25},  // path not found
        {"C:\\ROMS", false, 27},                // access denied
        {"C:\\ROMS", true, 27},
        {"C:\\NODIR\\NEW.CFG", true, 25},
        {"C:\\NEW.CFG", true, 0},
    };
    for (const Case& c : cases) {
        Error = 99;
        const WORD handle = c.create ? File_New(c.name) : File_Open(c.name, 0);
        EXPECT_EQ(Error, c.error) << c.name;
        EXPECT_EQ(handle == 0, c.error != 0) << c.name;
        if (handle) {
            EXPECT_GE(handle, 5) << "never a device handle";
            File_Close(handle);
            EXPECT_EQ(Error, 0);
        }
    }
}

TEST_F(Files, TheTrapsCodeStaysAndOnlyAFailureSetsOne) {
    struct Case {
        BYTE before;
        WORD dos_error;
        BYTE after;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 2, 24}, {0, 18, 40}, {0, 32, 54}, {12, 83, 12}, {21, 83, 21}, {12, 0, 12},
    };
    for (const Case& c : cases) {
        Error = c.before;
        File_Set_Error(c.dos_error);
        EXPECT_EQ(Error, c.after) << int(c.before) << " " << c.dos_error;
    }
}

TEST_F(Files, TheDeviceHandlesFailWithInvalidHandle) {
    STRING line = "untouched";
    for (WORD handle : {0, 1, 2, 3, 4, 77}) {
        Error = 0;
        EXPECT_EQ(File_Read_Byte(handle), 0);
        EXPECT_EQ(Error, 28) << handle;
        File_Read_String(handle, line);
        EXPECT_EQ(Error, 28);
        EXPECT_STREQ(line, "");
        File_Write_Byte(handle, 'A');
        EXPECT_EQ(Error, 28);
        File_Write_String(handle, {"text", nullptr});
        EXPECT_EQ(Error, 28);
        File_Close(handle);
        EXPECT_EQ(Error, 28);
    }
}

// A file open for writing is the opener's alone; one open for reading keeps
// nobody out.
TEST_F(Files, AWriterIsAloneAndAReaderSharesTheFile) {
    for (BYTE first_mode : {0, 1, 2}) {
        SCOPED_TRACE(int(first_mode));
        Make_File("GAME.BIN", "data");
        const WORD first = File_Open("C:\\GAME.BIN", first_mode);
        ASSERT_NE(first, 0);
        const BYTE want = first_mode == 0 ? 0 : 54;  // 54: sharing violation
        for (BYTE mode : {0, 1, 2}) {
            const WORD second = File_Open("C:\\GAME.BIN", mode);
            EXPECT_EQ(Error, want) << "mode " << int(mode);
            if (second != 0) File_Close(second);
        }
        const WORD created = File_New("C:\\GAME.BIN");
        EXPECT_EQ(Error, want);
        if (created != 0) File_Close(created);
        File_Close(first);
        const WORD again = File_Open("C:\\GAME.BIN", 2);
        EXPECT_NE(again, 0);
        EXPECT_EQ(Error, 0);
        File_Close(again);
    }
}

TEST_F(Files, BytesAndTheirEnd) {
    Make_File("B.BIN", std::string("\x00\xFF\x41", 3));
    const WORD h = File_Open("B.BIN", 0);
    ASSERT_NE(h, 0);
    const BYTE want[] = {0x00, 0xFF, 0x41};
    for (BYTE w : want) {
        EXPECT_EQ(File_Read_Byte(h), w);
        EXPECT_EQ(Error, 0);
    }
    for (int past = 0; past < 3; ++past) {
        EXPECT_EQ(File_Read_Byte(h), 0);
        EXPECT_EQ(Error, 9) << "end of file";
    }
    File_Write_Byte(h, 1);
    EXPECT_EQ(Error, 27) << "opened for reading only: access denied";
    File_Close(h);
}

// Blocks come back whole until the last, which is short; past the end a block
// is empty without an error, and a bad handle fails as the byte read does.
TEST_F(Files, BlocksAndTheirEnd) {
    std::string bytes(70000, 0);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    Make_File("BIG.BIN", bytes);
    const WORD h = File_Open("BIG.BIN", 0);
    ASSERT_NE(h, 0);
    std::vector<BYTE> got;
    BYTE block[32768];
    std::vector<WORD> sizes;
    for (WORD n; (n = File_Read_Block(h, block, sizeof block)) != 0;) {
        EXPECT_EQ(Error, 0);
        sizes.push_back(n);
        got.insert(got.end(), block, block + n);
    }
    EXPECT_EQ(Error, 0) << "the end of the file is no failure";
    EXPECT_EQ(sizes, (std::vector<WORD>{32768, 32768, 70000 - 65536}));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin(), bytes.end(),
                           [](BYTE a, char b) { return a == static_cast<BYTE>(b); }));
    File_Close(h);
    EXPECT_EQ(File_Read_Block(77, block, 10), 0);
    EXPECT_EQ(Error, 28);
}

// What File_Read_String gives, line after line, for the bytes of a file.
struct Line {
    std::string text;
    BYTE error;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << testing::PrintToString(l.text) << ", " << int(l.error) << "}";
}

TEST_F(Files, LinesAsTheSettingsFileKeepsThem) {
    const std::string x80(80, 'X');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"two lines", "00\rF000\r", {{"00", 0}, {"F000", 0}, {"", 9}}},
        {"an empty line is one carriage return", "\r", {{"", 0}, {"", 9}}},
        {"an empty file", "", {{"", 9}}},
        {"end of file before the carriage return", "AB", {{"AB", 9}}},
        {"control bytes drop out, 02h and 15h stay",
         std::string("a\tb\nc\0d\x02\x15\x1B\x1C\r", 12), {{std::string("abcd\x02\x15\x1C"), 0}}},
        {"CR LF lines read too", "one\r\ntwo\r\n", {{"one", 0}, {"two", 0}, {"", 9}}},
        {"80 characters fit", x80 + "\r", {{x80, 0}, {"", 9}}},
        {"the 81st is lost, the rest stays", x80 + "YZ\r", {{x80, 15}, {"Z", 0}, {"", 9}}},
        {"exactly 81 then the carriage return", x80 + "Y\r", {{x80, 15}, {"", 0}}},
        {"high characters", "\x82\xFF\xB0\r", {{"\x82\xFF\xB0", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make_File("LINES.TXT", c.bytes);
        const WORD h = File_Open("C:\\LINES.TXT", 0);
        ASSERT_NE(h, 0);
        std::vector<Line> got;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            STRING dest;
            std::fill(std::begin(dest), std::end(dest), '#');
            File_Read_String(h, dest);
            got.push_back({dest, Error});
        }
        EXPECT_EQ(got, c.lines);
        File_Close(h);
    }
}

TEST_F(Files, WrittenLinesComeBackUnchanged) {
    const WORD h = File_New("C:\\OUT.CFG");
    ASSERT_NE(h, 0);
    File_Write_String(h, {"", nullptr});
    EXPECT_EQ(Error, 0) << "an empty string writes nothing";
    File_Write_Byte(h, 0x0D);
    File_Write_String(h, {"C:\\ROMS", "\\", "*.*", nullptr});
    EXPECT_EQ(Error, 0);
    File_Write_Byte(h, 0x0D);
    File_Write_String(h, {"A\x15", "\xE9"});  // a list without its null pointer as well
    File_Write_Byte(h, 0x0D);
    File_Close(h);
    EXPECT_EQ(Read_Host("OUT.CFG"), "\rC:\\ROMS\\*.*\rA\x15\xE9\r") << "no NUL, no line feed";

    const WORD r = File_Open("C:\\OUT.CFG", 0);
    ASSERT_NE(r, 0);
    STRING line;
    for (const char* want : {"", "C:\\ROMS\\*.*", "A\x15\xE9"}) {
        File_Read_String(r, line);
        EXPECT_STREQ(line, want);
        EXPECT_EQ(Error, 0);
    }
    File_Close(r);
}

// A file size limit stands in for a full disk: the host then takes fewer
// bytes than asked, which DOS reports as a short write.
TEST_F(Files, AFullDiskIsFewerBytesWritten) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    const WORD h = File_New("C:\\FULL.BIN");
    ASSERT_NE(h, 0);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    File_Write_String(h, {"ABC", "DEFG", "HIJ", nullptr});
    const BYTE after_string = Error;
    File_Write_Byte(h, 0x0D);
    const BYTE after_byte = Error;
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    File_Close(h);
    EXPECT_EQ(after_string, 9);
    EXPECT_EQ(after_byte, 9);
    EXPECT_EQ(Read_Host("FULL.BIN"), "ABCD") << "the strings after the short one are not written";
}

// Records as the critical-error trap does: the device error + 10, then fail.
uint8_t Trap_Like_Handler(uint8_t device_error) {
    Error = static_cast<BYTE>(device_error + 10);
    return 3;
}

// A real device fault: the host answers reads and writes at address 0 of a
// process's memory file with EIO.
TEST_F(Files, DeviceFaultsReachTheTrapOnlyWhileItIsOn) {
    Map("C=/proc/self");
    struct Case {
        bool trap;
        BYTE mode;
        BYTE error;
    };
    const Case cases[] = {
        {false, 0, 52},  // read fault, DOS error 30
        {false, 2, 51},  // write fault, DOS error 29
        {true, 0, 21},   // the trap's read fault 11
        {true, 2, 20},   // the trap's write fault 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trap " << c.trap << " mode " << int(c.mode));
        const WORD h = File_Open("C:\\MEM", c.mode);
        if (h == 0) GTEST_SKIP() << "no process memory file to read";
        platform::dos::set_critical_handler(c.trap ? Trap_Like_Handler : nullptr);
        if (c.mode == 0) {
            EXPECT_EQ(File_Read_Byte(h), 0);
            EXPECT_EQ(Error, c.error);
            STRING line = "x";
            File_Read_String(h, line);
            EXPECT_EQ(Error, c.error);
            EXPECT_STREQ(line, "");
        } else {
            File_Write_Byte(h, 1);
            EXPECT_EQ(Error, c.error);
            File_Write_String(h, {"AB", "CD", nullptr});
            EXPECT_EQ(Error, c.error);
        }
        platform::dos::set_critical_handler(nullptr);
        File_Close(h);
    }
}

TEST_F(Files, CheckFileFindsFilesDirectoriesAndRoots) {
    Make_File("ROMS/GAME.BIN");
    struct Case {
        const char* name;
        BYTE result;
        BYTE error;
    };
    const Case cases[] = {
        {"C:\\", 1, 0},         {"c:\\", 1, 0},           {"C:\\ROMS", 1, 0},
        {"C:\\roms\\game.bin", 1, 0}, {"C:\\ROMS\\..", 1, 0}, {"C:\\NONE", 0, 24},
        {"C:\\NONE\\X", 0, 25}, {"Q:\\", 0, 25},          {"", 0, 24} /* an empty name names nothing */,
    };
    for (const Case& c : cases) {
        Error = 99;
        EXPECT_EQ(Check_File(c.name), c.result) << c.name;
        EXPECT_EQ(Error, c.error) << c.name;
    }
}

// The selector shows a file's own name in a STRING: cut at 80, never past it.
TEST_F(Files, TheLongNameFitsAString) {
    const std::string long_stem(100, 'a');
    Make_File(long_stem + ".bin");
    Make_File("Pitfall II.a26");
    struct Case {
        const char* name;
        std::string shown;
        BYTE error;
    };
    const Case cases[] = {
        {"C:\\AAAAAA~1.BIN", std::string(80, 'a'), 0},
        {"C:\\PITFAL~1.A26", "Pitfall II.a26", 0},
        {"C:\\", "", 0},
        {"C:\\NONE.BIN", "", 24},
    };
    for (const Case& c : cases) {
        STRING shown;
        std::memset(shown, 'x', sizeof shown);
        Get_Long_Name(shown, c.name);
        EXPECT_EQ(std::string(shown), c.shown) << c.name;
        EXPECT_EQ(Error, c.error) << c.name;
    }
}

}  // namespace

namespace {

// Replacing a file whole: attributes, rename over an existing file, delete.
TEST_F(Files, AttributesRenameAndDelete) {
    Make_File("OLD.CFG", "old");
    Make_File("NEW.CFG", "new");
    Make_Dir("ROMS");
    EXPECT_EQ(File_Attributes("C:\\OLD.CFG") & 0x10, 0);
    EXPECT_EQ(File_Attributes("C:\\ROMS") & 0x10, 0x10);
    EXPECT_EQ(File_Attributes("C:\\NONE.CFG"), 0);
    EXPECT_EQ(Error, 24);

    File_Rename("NEW.CFG", "OLD.CFG");
    EXPECT_EQ(Error, 0);
    EXPECT_EQ(Read_Host("OLD.CFG"), "new");
    EXPECT_EQ(File_Attributes("NEW.CFG"), 0);

    struct Case { const char* name; BYTE error; };
    const Case cases[] = {{"C:\\OLD.CFG", 0}, {"C:\\OLD.CFG", 24}, {"C:\\ROMS", 27}, {"C:\\", 27}, {"C:\\NODIR\\X", 25}};
    for (const Case& c : cases) {
        File_Delete(c.name);
        EXPECT_EQ(Error, c.error) << c.name;
    }
    EXPECT_EQ(File_Attributes("C:\\ROMS") & 0x10, 0x10) << "a directory is never deleted";
}

}  // namespace
