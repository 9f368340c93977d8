// The directory list: loading, the defined order, the accessors and freeing.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "system/system_fixture.h"
#include "system/dirlist.h"
#include "system/files.h"
#include "system/reset.h"

namespace {

// Holds the helpers shared by the list tests. The list lives in globals, so TearDown frees it
// before the base fixture takes its own state down, and a test that stops at a failed ASSERT still
// leaves no block behind.
class DirList : public SystemTest {
protected:
    void TearDown() override {
        Kill_Dir_List();
        SystemTest::TearDown();
    }
    // Reads the records by index in their present order, so it shows the sort only if Org_Dir_List
    // ran before. A full list has 65,535 records; the last index is then 65,534 and the counter
    // can still reach the limit that ends the loop.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (WORD i = 0; i < Dir_List_Num; ++i) {
            STRING name;
            Get_Dir_List_Name(name, i);
            names.push_back(name);
        }
        return names;
    }
    // Kills the former list first, so a test can call this repeatedly with other masks. An Error
    // checked afterwards is what the whole sequence of load, sort and reads left behind.
    static std::vector<std::string> Sorted_Names(const char* mask) {
        Kill_Dir_List();
        Load_Dir_List(mask);
        Org_Dir_List();
        return Names();
    }
};
using V = std::vector<std::string>;

TEST_F(DirList, ASubdirectoryListsDotsFirstThenNamesInByteOrder) {
    // The host tells "A" from "a", so both become entries. In byte order the dot (2Eh) comes
    // before "1" (31h), which puts A.BIN before A1.BIN, and Zed (5Ah), _x (5Fh) and a (61h) follow
    // one another.
    for (const char* name : {"b.bin", "A1.BIN", "A.BIN", "A", "Zed", "_x", "a"}) Make_File(std::string("ROMS/") + name);
    Make_Dir("ROMS/DIR");
    // Upper case before lower, the dot before digits, a name before longer ones it begins.
    EXPECT_EQ(Sorted_Names("C:\\ROMS\\*.*"), (V{".", "..", "A", "A.BIN", "A1.BIN", "DIR", "Zed", "_x", "a", "b.bin"}));
    EXPECT_EQ(Error, 0);
}

TEST_F(DirList, ARootListsNoDotsAndSortsFromTheFirstRecord) {
    for (const char* name : {"ZZ.BIN", "AA.BIN", "MM"}) Make_File(name);
    EXPECT_EQ(Sorted_Names("C:\\*.*"), (V{"AA.BIN", "MM", "ZZ.BIN"}));
}

TEST_F(DirList, OnlyTheDotsOfAnEmptyDirectory) {
    Make_Dir("EMPTY");
    EXPECT_EQ(Sorted_Names("C:\\EMPTY\\*.*"), (V{".", ".."}));
    // Both dots carry 10h, the directory attribute, like any subdirectory's record.
    EXPECT_EQ(Get_Dir_List_Attr(0), 0x10);
    EXPECT_EQ(Get_Dir_List_Attr(1), 0x10);
}

TEST_F(DirList, RecordsCarryWholeNamesAttributesAndSizes) {
    Make_File("ABCDEFGH.BIN", std::string(1234, 'x'));
    Make_File(".hidden", "xy");
    Make_File("super mario bros.a78", "abc");
    Make_Dir("Sub");
    Make_File("BIG.BIN");
    // The size is one more than a DWORD holds and its low 32 bits are zero, so a plain cut would
    // show 0 bytes. The record must hold FFFFFFFFh instead.
    std::filesystem::resize_file(Host("BIG.BIN"), 0x1'0000'0000ull);  // sparse, 4 GB
    // SUPERM~1.A78 sorts before Sub because "U" (55h) is less than "u" (75h).
    EXPECT_EQ(Sorted_Names("C:\\*.*"), (V{"ABCDEFGH.BIN", "BIG.BIN", "HIDDEN~1", "SUPERM~1.A78", "Sub"}));
    struct Want {
        BYTE attr;
        DWORD size;
    };
    // The rows follow the sorted names above, not the order of creation. HIDDEN~1 has 22h, the
    // archive bit 20h plus the hidden bit 02h, and the directory has size 0.
    const Want want[] = {{0x20, 1234}, {0x20, 0xFFFFFFFF}, {0x22, 2}, {0x20, 3}, {0x10, 0}};
    for (WORD i = 0; i < Dir_List_Num; ++i) {
        // Bit 0 is the read-only attribute; it is masked out so that the host's write permissions
        // don't decide the result.
        EXPECT_EQ(Get_Dir_List_Attr(i) & ~0x01, want[i].attr) << i;
        EXPECT_EQ(Get_Dir_List_Length(i), want[i].size) << i;
    }
    STRING name;
    Get_Dir_List_Name(name, 0);
    EXPECT_EQ(std::string(name).size(), 12u) << "a 12-character name comes back whole";

    // The alias the list shows reaches the host file.
    const WORD h = File_Open("C:\\SUPERM~1.A78", 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(File_Read_Byte(h), 'a');
    File_Close(h);
}

TEST_F(DirList, MasksSelectTheEntries) {
    for (const char* name : {"GAME.BIN", "GAME.A78", "TANK.BIN", "README"}) Make_File(name);
    struct Case {
        const char* mask;
        V names;
    };
    // The mask *.* also takes README, which has no extension, while a bare * takes only names
    // without one. Lower case in a mask matches upper case names.
    const Case cases[] = {
        {"C:\\*.*", {"GAME.A78", "GAME.BIN", "README", "TANK.BIN"}},
        {"C:\\*.BIN", {"GAME.BIN", "TANK.BIN"}},
        {"C:\\game.*", {"GAME.A78", "GAME.BIN"}},
        {"C:\\?A??.BIN", {"GAME.BIN", "TANK.BIN"}},
        {"C:\\*", {"README"}},
        {"*.A78", {"GAME.A78"}},  // the current drive and directory
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sorted_Names(c.mask), c.names) << c.mask;
        EXPECT_EQ(Error, 0) << c.mask;
        EXPECT_NE(Dir_List_Base, 0) << c.mask;
    }
}

TEST_F(DirList, NothingFoundLeavesNoList) {
    Make_File("GAME.BIN");
    struct Case {
        const char* mask;
        BYTE error;
    };
    const Case cases[] = {
        {"C:\\*.A78", 40},        // no more files
        {"C:\\NONE\\*.*", 25},    // path not found
        {"Q:\\*.*", 25},          // no such drive
    };
    for (const Case& c : cases) {
        Kill_Dir_List();
        Load_Dir_List(c.mask);
        EXPECT_EQ(Error, c.error) << c.mask;
        EXPECT_EQ(Dir_List_Num, 0) << c.mask;
        EXPECT_EQ(Dir_List_Base, 0) << c.mask;
        Org_Dir_List();  // sorting an empty list does nothing
        EXPECT_EQ(Dir_List_Num, 0);
        // The text is planted, so an empty name afterwards proves that the call wrote its
        // destination.
        STRING name = "x";
        Get_Dir_List_Name(name, 0);  // past the end: an empty record, never a crash
        EXPECT_STREQ(name, "");
        EXPECT_EQ(Get_Dir_List_Attr(0), 0);
        EXPECT_EQ(Get_Dir_List_Length(0), 0u);
    }
}

TEST_F(DirList, KillingFreesOnceAndResetFreesToo) {
    Make_File("GAME.BIN");
    Load_Dir_List("C:\\*.*");
    ASSERT_NE(Dir_List_Base, 0);
    Kill_Dir_List();
    EXPECT_EQ(Dir_List_Base, 0);
    EXPECT_EQ(Dir_List_Num, 0);
    // A nonzero value is planted so that the 0 below must come from the second kill.
    Error = 7;
    Kill_Dir_List();
    EXPECT_EQ(Error, 0) << "a second kill changes nothing and leaves Error 0";

    Load_Dir_List("C:\\*.*");
    Load_Dir_List("C:\\*.*");  // without a kill between: the first block is not lost
    EXPECT_EQ(Dir_List_Num, 1);
    Error = 40;
    System_Reset_State();
    EXPECT_EQ(Error, 0);
    EXPECT_EQ(Dir_List_Base, 0);
    EXPECT_EQ(Dir_List_Num, 0);
}

// Aliases sort apart from their host names, so the sort moves records: each
// takes its size, attributes and time along, and the mark of a record whose
// size is still to be asked for, whether it was asked for before the sort or not.
TEST_F(DirList, SortingMovesEachRecordsSizeAndTimeWithItsName) {
    struct File {
        const char* host;
        const char* dos;
        size_t size;
    };
    const File files[] = {
        {"B.BIN", "B.BIN", 11},           {"a long name.bin", "ALONGN~1.BIN", 22}, {"C.A26", "C.A26", 33},
        {"another one.a78", "ANOTHE~1.A78", 44}, {"zz top.bin", "ZZTOP~1.BIN", 55}, {"D", "D", 66},
        {"b long name.bin", "BLONGN~1.BIN", 77},
    };
    for (const File& f : files) Make_File(std::string("MIX/") + f.host, std::string(f.size, 'x'));
    Kill_Dir_List();
    Load_Dir_List("C:\\MIX\\*.*");
    ASSERT_EQ(Dir_List_Num, std::size(files) + 2);
    // Some asked for before the sort: their marks are cleared, the others' kept.
    for (WORD i = 2; i < Dir_List_Num; i += 2) Get_Dir_List_Length(i);
    Org_Dir_List();
    for (WORD i = 2; i < Dir_List_Num; ++i) {
        STRING name;
        Get_Dir_List_Name(name, i);
        const File* file = nullptr;
        for (const File& f : files) {
            if (std::string(f.dos) == name) file = &f;
        }
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(Get_Dir_List_Length(i), file->size) << name;
        EXPECT_EQ(Get_Dir_List_Attr(i), 0x20) << name;
        EXPECT_NE(Get_Dir_List_Time(i), 0u) << name;
        if (i > 2) {
            EXPECT_LT(Names()[i - 1], std::string(name));
        }
    }
}

// A big list of aliases comes out of the search in host-name order, far from
// its DOS names' order, and is sorted by digits rather than comparisons:
// its names end up ascending, each record with its own file's size.
TEST_F(DirList, ABigListOfAliasesSortsWithItsSizes) {
    constexpr int kFiles = 6000;
    // Aliases that differ in their last byte alone (GAME12~1.BIN, GAME12~1.BIM) too.
    const char* const extensions[] = {".bin", ".bim", ".a26", ".a27"};
    for (int i = 0; i < kFiles; ++i) {
        Make_File("BIG/game " + std::to_string((i * 7919) % kFiles) + extensions[i % 4],
                  std::string(static_cast<size_t>(i % 250), 'x'));
    }
    Kill_Dir_List();
    Load_Dir_List("C:\\BIG\\*.*");
    ASSERT_EQ(Dir_List_Num, kFiles + 2);
    for (WORD i = 2; i < Dir_List_Num; i += 5) Get_Dir_List_Length(i);  // some asked for before the sort
    Org_Dir_List();
    const std::vector<std::string> names = Names();
    for (WORD i = 3; i < Dir_List_Num; ++i) {
        ASSERT_LT(names[i - 1], names[i]) << "record " << i;
    }
    for (WORD i = 2; i < Dir_List_Num; i += 37) {
        STRING host;
        Get_Long_Name(host, ("C:\\BIG\\" + names[i]).c_str());
        ASSERT_EQ(Error, 0) << names[i];
        EXPECT_EQ(Get_Dir_List_Length(i), Read_Host(std::string("BIG/") + host).size()) << names[i] << " is " << host;
    }
}

// The exchange sort took seconds for a directory this size, and more entries
// than the list can count are cut at 65,535.
TEST_F(DirList, AHugeDirectoryIsCutAndSortsQuickly) {
    Make_Dir("MANY");
    const int count = 65600;
    for (int i = 0; i < count; ++i) {
        char name[16];
        // 7919 is prime and does not divide 65600, so the products run through each number below
        // count exactly once and no name repeats: i = 1 gives F0007919. The largest product,
        // 519,478,481, still fits an int.
        std::snprintf(name, sizeof name, "F%07d", (i * 7919) % count);  // scrambled on the host
        std::ofstream(Host("MANY") / name);
    }
    Kill_Dir_List();
    Load_Dir_List("C:\\MANY\\*.*");
    ASSERT_EQ(Dir_List_Num, 65535);
    // 65,600 files and two dots make 65,602 found, of which 67 are left out.
    EXPECT_EQ(Dir_List_Found, static_cast<DWORD>(count + 2)) << "what was left out is counted, the dots too";
    EXPECT_EQ(Error, 0);
    const auto start = std::chrono::steady_clock::now();
    Org_Dir_List();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names[0], ".");
    EXPECT_EQ(names[1], "..");
    // The dots are checked above, so the first pair compared is records 2 and 3. The comparison is
    // strict, which makes a duplicate fail too, and the loop stops at the first failure rather
    // than reporting thousands.
    for (size_t i = 3; i < names.size(); ++i) {
        if (!(names[i - 1] < names[i])) {
            ADD_FAILURE() << "record " << i << " " << names[i] << " after " << names[i - 1];
            break;
        }
    }
}

}  // namespace
