#include <gtest/gtest.h>

#include <string>

#include "system/strings.h"

namespace {

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TEST(StrAdd, StopsAtEightyCharacters) {
    STRING s;
    Str_Copy(s, repeat('x', 78).c_str());
    Str_Add(s, {"abcde", "xyz"});
    EXPECT_EQ(std::string(s), repeat('x', 78) + "ab");

    Str_Add(s, {"more"});
    EXPECT_EQ(Str_Len(s), 80);
    EXPECT_EQ(std::string(s), repeat('x', 78) + "ab");
}

TEST(StrAdd, AppendsEverySourceInOrderPastEmptyOnes) {
    STRING s = "";
    Str_Add(s, {"", "-f ", "", "-tSEND"});
    EXPECT_STREQ(s, "-f -tSEND");
}

TEST(StrAddLimit, ReportsWhetherEverythingFitInALargerBuffer) {
    char tail[127] = "";
    EXPECT_EQ(Str_Add_Limit(tail, 126, {repeat('a', 100).c_str(), repeat('b', 26).c_str()}), 1);
    EXPECT_EQ(std::string(tail).size(), 126u);
    EXPECT_EQ(Str_Add_Limit(tail, 126, {"c"}), 0);
    EXPECT_EQ(std::string(tail).size(), 126u);
}

struct CutMedCase {
    int pos, count;
    const char* expect;
};

TEST(StrCutMed, DeletesOrLeavesAsPositionsAllow) {
    const CutMedCase cases[] = {
        {3, 2, "abe"}, {3, 3, "ab"}, {5, 9, "abcd"}, {6, 1, "abcde"}, {0, 2, "abcde"}, {2, 0, "abcde"}, {1, 5, ""},
    };
    for (const auto& c : cases) {
        STRING s = "abcde";
        Str_Cut_Med(s, static_cast<BYTE>(c.pos), static_cast<BYTE>(c.count));
        EXPECT_STREQ(s, c.expect) << "pos " << c.pos << " count " << c.count;
    }
}

struct MedCase {
    int pos, count;
    const char* expect;
};

TEST(StrMed, TakesFromOneBasedPositions) {
    const MedCase cases[] = {
        {5, 1, "e"}, {5, 3, "e"}, {6, 1, ""}, {0, 3, ""}, {2, 0, ""}, {2, 3, "bcd"}, {1, 80, "abcde"},
    };
    for (const auto& c : cases) {
        STRING d = "junk";
        Str_Med(d, "abcde", static_cast<BYTE>(c.pos), static_cast<BYTE>(c.count));
        EXPECT_STREQ(d, c.expect) << "pos " << c.pos << " count " << c.count;
    }
}

TEST(StrLeftRightCut, CountsBeyondTheLengthTakeAll) {
    STRING d;
    Str_Left(d, "abc", 2);
    EXPECT_STREQ(d, "ab");
    Str_Left(d, "abc", 9);
    EXPECT_STREQ(d, "abc");
    Str_Left(d, "abc", 0);
    EXPECT_STREQ(d, "");
    Str_Right(d, "abc", 2);
    EXPECT_STREQ(d, "bc");
    Str_Right(d, "abc", 9);
    EXPECT_STREQ(d, "abc");
    Str_Right(d, "abc", 0);
    EXPECT_STREQ(d, "");

    STRING s = "abc";
    Str_Cut_Right(s, 0);
    EXPECT_STREQ(s, "abc");
    Str_Cut_Right(s, 1);
    EXPECT_STREQ(s, "ab");
    Str_Cut_Right(s, 2);
    EXPECT_STREQ(s, "");
}

TEST(StrPadding, ZerosInFrontAndFillAtTheEnd) {
    struct Case { const char* in; int width; const char* expect; };
    const Case cases[] = {{"7", 2, "07"}, {"ABC", 2, "ABC"}, {"", 4, "0000"}, {"F", 4, "000F"}, {"12", 2, "12"}};
    for (const auto& c : cases) {
        STRING s;
        Str_Copy(s, c.in);
        Str_Complement(s, static_cast<BYTE>(c.width));
        EXPECT_STREQ(s, c.expect) << c.in;
    }
    STRING name = "GAME.BIN";
    Str_Complement_Right(name, 13, ' ');
    EXPECT_STREQ(name, "GAME.BIN     ");
    Str_Complement_Right(name, 4, ' ');
    EXPECT_STREQ(name, "GAME.BIN     ");

    STRING f;
    Str_Fill(f, '-', 3);
    EXPECT_STREQ(f, "---");
    Str_Fill(f, '-', 0);
    EXPECT_STREQ(f, "");
}

TEST(StrUpper, RaisesOnlyAtoZ) {
    STRING s = "a1f-z\x82\x84{";
    Str_Upper(s);
    EXPECT_STREQ(s, "A1F-Z\x82\x84{");
}

TEST(PathSplitting, OnlyTheLastBackslashSeparates) {
    struct Case { const char* src; const char* path; const char* name; };
    const Case cases[] = {
        {"C:\\ROMS\\GAME.BIN", "C:\\ROMS", "GAME.BIN"},
        {"C:\\GAME.BIN", "C:", "GAME.BIN"},
        {"C:\\ROMS\\", "C:\\ROMS", ""},
        {"GAME.BIN", "", "GAME.BIN"},
        {"C:GAME.BIN", "", "C:GAME.BIN"},
        {"C:/A/B", "", "C:/A/B"},
    };
    for (const auto& c : cases) {
        STRING p = "junk";
        STRING n = "junk";
        Str_Get_Path(p, c.src);
        Str_Get_File_Name(n, c.src);
        EXPECT_STREQ(p, c.path) << c.src;
        EXPECT_STREQ(n, c.name) << c.src;
        // Callers cut a path down in its own buffer.
        Str_Copy(p, c.src);
        Str_Get_Path(p, p);
        EXPECT_STREQ(p, c.path) << c.src << " in place";
        Str_Copy(n, c.src);
        Str_Get_File_Name(n, n);
        EXPECT_STREQ(n, c.name) << c.src << " in place";
    }
}

TEST(DecimalText, NoLeadingZerosAndEveryDigitOfTheLargest) {
    STRING s;
    Num_To_String(s, 0);
    EXPECT_STREQ(s, "0");
    Num_To_String(s, 65535);
    EXPECT_STREQ(s, "65535");
    Num_To_String(s, 3);
    EXPECT_STREQ(s, "3");
    Num32_To_String(s, 4294967295u);
    EXPECT_STREQ(s, "4294967295");
    Num32_To_String(s, 1000000);
    EXPECT_STREQ(s, "1000000");
}

TEST(CheckHexString, AcceptsOnlyHexDigits) {
    struct Case { const char* s; BYTE expect; };
    const Case cases[] = {{"1F", 1}, {"1f", 1}, {"", 1}, {"0123456789ABCDEFabcdef", 1},
                          {"1G", 0}, {"1 F", 0}, {"0x1F", 0}, {"-1", 0}, {"\x82", 0}};
    for (const auto& c : cases) EXPECT_EQ(Check_Hex_String(c.s), c.expect) << c.s;
}

}  // namespace
