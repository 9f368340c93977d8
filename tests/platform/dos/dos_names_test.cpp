// Host names as DOS shows them and as a message shows them, DOS masks, file
// system kinds and 32-bit sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/sizes.h"

namespace dd = platform::dos::detail;

namespace {

// A valid name has a base of one to eight characters and, after a single dot, an extension of one
// to three. ABCDEFGH.BIN fills both fields, while ABCDEFGHI and A.BINX are each one character too
// long. Lower case passes, so validity says nothing about how a name is stored. The entries . and
// .. are refused like other names with an empty base.
TEST(DosNames, ValidEightDotThreeNames) {
    struct Case {
        std::string name;  // code page 437
        bool valid;
    };
    // The two punctuation names each fill the base to its eight characters, so they check the
    // allowed set and the length limit together.
    const Case cases[] = {
        {"GAME.BIN", true},      {"game.bin", true},       {"ABCDEFGH.BIN", true},
        {"A", true},             {"A.B", true},            {"README", true},
        {"!#$%&'()", true},      {"-@^_`{}~.A78", true},   {"\x82t\x82.txt", true},  // "été"
        {"ABCDEFGHI", false},    {"A.BINX", false},        {"A.B.C", false},
        {".bashrc", false},      {"A.", false},            {"", false},
        {"super mario", false},  {"A+B.BIN", false},       {"A[1].BIN", false},
        {".", false},            {"..", false},            {"x\x01y", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dd::is_valid_83(c.name), c.valid) << c.name;
}

// Two different failures both return false: bytes that do not decode, and a character that decodes
// but has no place in the code page. The text in out is looked at after a success only, so nothing
// here promises what it holds after a failure.
TEST(DosNames, HostBytesBecomeCodePage437OrNothing) {
    std::string out;
    EXPECT_TRUE(dd::host_to_cp437("caf\xC3\xA9.bin", out));
    // The two UTF-8 bytes C3 A9 become the single byte 82h, so a name can be shorter in DOS form
    // than on the host. Lengths for the eight-and-three limit therefore have to be counted after
    // the conversion.
    EXPECT_EQ(out, "caf\x82.bin");
    EXPECT_EQ(dd::cp437_to_host(out), "caf\xC3\xA9.bin");
    EXPECT_FALSE(dd::host_to_cp437("bad\xFF.bin", out)) << "not UTF-8";
    EXPECT_FALSE(dd::host_to_cp437("\xE2\x84\xA2.bin", out)) << "TM sign: code page 437 has none";
}

// Host names in, DOS names out, in the order given.
std::vector<std::string> Dos_Names(const std::vector<std::string>& host_names) {
    // Entries start with an empty DOS name, which assign_dos_names fills in place without
    // reordering them. That is what lets callers compare results by position, even though numbers
    // are handed out in host name order.
    std::vector<dd::Entry> entries;
    for (const std::string& name : host_names) entries.push_back({name, "", 0, 0});
    dd::assign_dos_names(entries);
    std::vector<std::string> names;
    for (const dd::Entry& e : entries) names.push_back(e.dos_name);
    return names;
}

// A host name that is valid and free stays as it is. Otherwise the alias takes the allowed
// characters of the base in upper case, cut so that a tilde and a number still fit in eight. So
// supermario gives SUPERM plus ~1, exactly eight, while "a b" loses its blank and gives the
// shorter AB~1.
TEST(DosNames, AliasesForNamesDosCannotShow) {
    struct Case {
        const char* why;
        std::vector<std::string> host;
        std::vector<std::string> dos;
    };
    // In archive.tar.gz the base is archive.tar; its inner dot drops out and ARCHIVETAR is cut to
    // ARCHIV. One literal is split before "bin" because b is a hex digit and would otherwise be
    // read as part of the \xAD escape.
    const Case cases[] = {
        {"valid names stay, case kept", {"Game.bin", "ROMS"}, {"Game.bin", "ROMS"}},
        {"long name", {"supermario.a78"}, {"SUPERM~1.A78"}},
        {"blank, long extension cut to three", {"super mario.a780"}, {"SUPERM~1.A78"}},
        {"last extension counts", {"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
        {"leading dot starts no extension", {".bashrc"}, {"BASHRC~1"}},
        {"short name with a blank", {"a b"}, {"AB~1"}},
        {"forbidden characters drop out", {"a+b[1].bin"}, {"AB1~1.BIN"}},
        {"accented letters upper-cased", {"\xC3\xA9t\xC3\xA9 long.txt"}, {"\x90T\x90LON~1.TXT"}},
        {"invalid UTF-8 keeps what decodes", {"rom\xFFname.bin"}, {"ROMNAM~1.BIN"}},
        {"numbered by host name order",
         {"supermario2.a78", "supermario1.a78"},
         {"SUPERM~2.A78", "SUPERM~1.A78"}},
        {"an alias never takes a name that is there",
         {"SUPERM~1.A78", "supermario.a78"},
         {"SUPERM~1.A78", "SUPERM~2.A78"}},
        {"no allowed character at all", {"\xE2\x84\xA2"}, {"~1"}},
        {"an extension keeps what it can show, whatever the base becomes",
         {"\xE4\xB8\xAD\xE6\x96\x87.bin", "\xE2\x84\xA2 x.\xE4\xB8\xAD" "bin"},  // Chinese base; TM sign
         {"~1.BIN", "X~1.BIN"}},
        {"names that differ in case both stay", {"readme.txt", "README.TXT"}, {"readme.txt", "README.TXT"}},
        {"a look-alike giving the same bytes is aliased",
         {"\xC3\x9F.txt", "\xCE\xB2.txt"},  // sharp s, then Greek beta: both E1h
         {"\xE1.txt", "\xE1~1.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Dos_Names(c.host), c.dos) << c.why;
}

// The number grows at the cost of the base, as the field stays at eight characters: LONGNA~9 is
// six letters plus two, LONGN~10 five letters plus three.
TEST(DosNames, TenAliasesAndMoreShortenTheBase) {
    std::vector<std::string> host;
    // The letters a to l make the host names sort in index order, so index i receives number i +
    // 1: index 8 gets ~9 and index 9 gets ~10, the step where the base loses a letter.
    for (int i = 0; i < 12; ++i) host.push_back("longname" + std::string(1, static_cast<char>('a' + i)) + ".bin");
    const std::vector<std::string> dos = Dos_Names(host);
    EXPECT_EQ(dos[0], "LONGNA~1.BIN");
    EXPECT_EQ(dos[8], "LONGNA~9.BIN");
    EXPECT_EQ(dos[9], "LONGN~10.BIN");
    EXPECT_EQ(dos[11], "LONGN~12.BIN");
}

// The same three files are listed in two orders, as a host may return them. Index 0 of the first
// list and index 2 of the second are both "b long name.bin", so the pairs compared belong to one
// file.
TEST(DosNames, AliasesDependOnlyOnTheContent) {
    const std::vector<std::string> one = Dos_Names({"b long name.bin", "a long name.bin", "c long name.bin"});
    const std::vector<std::string> other = Dos_Names({"c long name.bin", "a long name.bin", "b long name.bin"});
    EXPECT_EQ(one[1], "ALONGN~1.BIN");
    EXPECT_EQ(one[0], other[2]);
    EXPECT_EQ(one[2], other[0]);
}

// A directory named once, then named again with what it holds now: each name
// given the first time stays its file's, present or gone, and no new file takes it.
TEST(DosNames, NamesGivenOnceStayWithTheirFiles) {
    struct Case {
        const char* why;
        std::vector<std::string> before;
        std::vector<std::string> now;
        std::vector<std::string> dos;  // for `now`
    };
    // In the first case v0 sorts ahead of the others, but ~1 and ~2 are already kept for v1 and
    // v2, so it gets ~3. In the third, a host file really called MYGAME~1.BIN cannot use its own
    // name, because that was given to v1; it sorts before the lower-case name and takes ~2,
    // leaving ~3 for v0.
    const Case cases[] = {
        {"a new file sorting first takes a new number",
         {"mygame v1.bin", "mygame v2.bin"},
         {"mygame v0.bin", "mygame v1.bin", "mygame v2.bin"},
         {"MYGAME~3.BIN", "MYGAME~1.BIN", "MYGAME~2.BIN"}},
        {"the number of a file gone is taken by nobody",
         {"mygame v1.bin", "mygame v2.bin"},
         {"mygame v2.bin", "mygame v3.bin"},
         {"MYGAME~2.BIN", "MYGAME~3.BIN"}},
        {"a new file of that very name takes an alias of its own",
         {"mygame v1.bin"},
         {"MYGAME~1.BIN", "mygame v0.bin"},
         {"MYGAME~2.BIN", "MYGAME~3.BIN"}},
        {"in any case",
         {"mygame v1.bin"},
         {"mygame~1.bin"},
         {"MYGAME~2.BIN"}},
        {"a name shaped like an alias keeps its number when its file goes",
         {"SUPERM~1.A78", "super mario.a78"},
         {"super mario 2.a78"},
         {"SUPERM~3.A78"}},
        {"a look-alike stays second to the name it looks like",
         {"\xCE\xB2.txt"},  // Greek beta: E1h
         {"\xC3\x9F.txt", "\xCE\xB2.txt"},  // sharp s sorts first, but beta was named first
         {"\xE1~1.TXT", "\xE1.txt"}},
        {"valid names are themselves whatever went before",
         {"GAME.BIN", "game one.bin"},
         {"GAME.BIN", "OTHER.BIN", "game one.bin"},
         {"GAME.BIN", "OTHER.BIN", "GAMEON~1.BIN"}},
    };
    for (const Case& c : cases) {
        std::vector<dd::Entry> first;
        for (const std::string& name : c.before) first.push_back({name, "", 0, 0});
        dd::assign_dos_names(first);
        // Every case uses the directory /roms, so names kept by the previous case must go before
        // this one keeps its own. Otherwise their numbers would count as taken and shift the
        // expected aliases.
        dd::forget_kept_names();
        dd::keep_names("/roms", first);
        std::vector<dd::Entry> entries;
        for (const std::string& name : c.now) entries.push_back({name, "", 0, 0});
        // This second naming sees the earlier one through the kept names alone; the entries
        // themselves start again with empty DOS names.
        dd::assign_dos_names(entries, dd::kept_names("/roms"));
        std::vector<std::string> names;
        for (const dd::Entry& e : entries) names.push_back(e.dos_name);
        EXPECT_EQ(names, c.dos) << c.why;
    }
    // Kept names outlive the test body, so they are dropped here to keep later tests from meeting
    // them.
    dd::forget_kept_names();
}

// The kept names of one directory, kept in two rounds in no particular order:
// each host name keeps the DOS name it was first kept with, and each DOS name,
// in any case, stays with the first host name it was kept for. The DOS names
// mix cases, so that their order as bytes and without case differ.
TEST(DosNames, KeptNamesAnswerByHostNameAndByDosNameWithoutCase) {
    using Pair = std::pair<std::string, std::string>;  // host name, DOS name
    // The second round adds to the first instead of replacing it. The host name zeta long.bin is
    // offered three DOS names, ~1, ~7 and ~2, and stays with ~1; the refused ones must not be
    // recorded as taken either.
    const std::vector<std::vector<Pair>> rounds = {
        {{"zeta long.bin", "ZETALO~1.BIN"},
         {"c~1.txt", "c~1.txt"},
         {"B~1.TXT", "B~1.TXT"},
         {"a~1.txt", "a~1.txt"},
         {"GAME.BIN", "GAME.BIN"},  // its own name and not alias-shaped: nothing to keep
         {"\xC3\xA9t\xC3\xA9 long.txt", "\x82T\x82LO~1.TXT"},  // a lower-case é in code page 437
         {"zeta long.bin", "ZETALO~7.BIN"}},  // the first of a host name counts
        {{"alpha long.bin", "ALPHAL~1.BIN"},
         {"zeta long.bin", "ZETALO~2.BIN"},
         {"other.bin", "A~1.TXT"}},  // its host name kept, the DOS name stays a~1.txt's
    };
    dd::forget_kept_names();
    for (const std::vector<Pair>& round : rounds) {
        // This form of keep_names takes a count and two functions that answer by index. The views
        // they return point into rounds, which lives on to the end of the test.
        dd::keep_names(
            "/roms", round.size(), [&](size_t i) { return std::string_view(round[i].first); },
            [&](size_t i) { return std::string_view(round[i].second); });
    }
    const dd::KeptNames* kept = dd::kept_names("/roms");
    ASSERT_NE(kept, nullptr);

    const Pair by_host[] = {
        {"zeta long.bin", "ZETALO~1.BIN"}, {"c~1.txt", "c~1.txt"},           {"B~1.TXT", "B~1.TXT"},
        {"a~1.txt", "a~1.txt"},           {"alpha long.bin", "ALPHAL~1.BIN"}, {"other.bin", "A~1.TXT"},
        {"\xC3\xA9t\xC3\xA9 long.txt", "\x82T\x82LO~1.TXT"},
    };
    for (const auto& [host, dos] : by_host) {
        std::string_view found;
        EXPECT_TRUE(kept->dos_of_host(host, found)) << host;
        EXPECT_EQ(found, dos) << host;
    }
    // Lookup by host name is exact: one byte less or more finds nothing, and A~1.TXT fails
    // although a~1.txt was kept, since case counts on the host side.
    for (const char* host : {"GAME.BIN", "zeta long.bi", "zeta long.bin ", "A~1.TXT"}) {
        std::string_view found;
        EXPECT_FALSE(kept->dos_of_host(host, found)) << host;
    }

    struct Taken {
        const char* dos;
        const char* host;
        bool taken;
    };
    // A DOS name is taken when it was first kept for a different host name. A~1.TXT is thus taken
    // from other.bin, even though looking up other.bin answers that very name. The É bytes 90h
    // match the kept é bytes 82h, so ignoring case covers code page 437 letters beyond ASCII.
    const Taken taken[] = {
        {"A~1.TXT", "other.bin", true},  {"a~1.TXT", "a~1.txt", false},  {"b~1.txt", "x.bin", true},
        {"C~1.TXT", "c~1.txt", false},   {"zetalo~1.bin", "x.bin", true}, {"ZETALO~2.BIN", "x.bin", false},
        {"ZETALO~7.BIN", "x.bin", false}, {"GAME.BIN", "x.bin", false},    {"\x90T\x90LO~1.TXT", "x.bin", true},
        {"ALPHAL~1.BIN", "alpha long.bin", false},
    };
    for (const Taken& t : taken) EXPECT_EQ(kept->taken_from(t.dos, t.host), t.taken) << t.dos << " " << t.host;

    std::vector<std::string> dos_names;
    kept->each_dos_name([&](std::string_view dos) { dos_names.emplace_back(dos); });
    // The order in which names are visited is left open, so they are sorted before comparing.
    // Strings compare as unsigned bytes: capitals come first, then small letters, then 82h.
    // A~1.TXT is absent because a~1.txt already holds that name.
    std::sort(dos_names.begin(), dos_names.end());
    const std::vector<std::string> expected = {"ALPHAL~1.BIN", "B~1.TXT", "ZETALO~1.BIN", "a~1.txt", "c~1.txt",
                                               "\x82T\x82LO~1.TXT"};
    EXPECT_EQ(dos_names, expected);
    dd::forget_kept_names();
}

TEST(DosNames, ManySimilarLongNamesStayUnique) {
    std::vector<std::string> host;
    // These names share the same leading letters, so the aliases compete for numbers up to four
    // digits. A tilde and four digits take five places, leaving three letters for the base.
    for (int i = 0; i < 3000; ++i) host.push_back("a very long rom name " + std::to_string(i) + ".bin");
    const std::vector<std::string> dos = Dos_Names(host);
    std::vector<std::string> upper = dos;
    std::sort(upper.begin(), upper.end());
    // Sorting puts equal names side by side, so one pass of adjacent_find is enough to show that
    // there is no duplicate.
    EXPECT_EQ(std::adjacent_find(upper.begin(), upper.end()), upper.end());
    for (const std::string& name : dos) EXPECT_TRUE(dd::is_valid_83(name)) << name;
}

TEST(DosMasks, OnlyMasksOfQuestionMarksInEveryFieldMatchEverything) {
    struct Case {
        const char* mask;
        bool all;
    };
    const Case cases[] = {
        {"*.*", true}, {"????????.???", true}, {"*.???", true}, {"*", false},
        {"*.BIN", false}, {"A*.*", false}, {"????????", false}, {"*.??", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dd::mask_matches_all(c.mask), c.all) << c.mask;
}

TEST(DosMasks, FieldByFieldWithoutCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    // Base and extension are matched separately, and a star covers the rest of its own field only,
    // so * finds README but not GAME.BIN. Seven question marks cannot cover the eight letters of
    // ABCDEFGH. ABCDEFGHIJ in a mask is cut to its first eight characters and then matches.
    const Case cases[] = {
        {"*.*", "GAME.BIN", true},     {"*.*", "README", true},       {"*.*", ".", true},
        {"*.*", "..", true},           {"*.BIN", "game.bin", true},   {"*.BIN", "GAME.A78", false},
        {"*.BIN", "..", false},        {"*", "README", true},         {"*", "GAME.BIN", false},
        {"G*.B*", "GAME.BIN", true},   {"G*.B*", "TAME.BIN", false},  {"GA?E.BIN", "GAME.BIN", true},
        {"GAME?.BIN", "GAME.BIN", true} /* "?" matches none at a field's end */,
        {"G?ME.BIN", "GME.BIN", false} /* but not in the middle */,
        {"???????.???", "ABCDEFGH.BIN", false}, {"????????.???", "ABCDEFGH.BIN", true},
        {"GAME.BIN", "GAME.BIN", true}, {"GAME.BIN", "GAME.BI", false}, {"GAME", "GAME.BIN", false},
        {"ABCDEFGHIJ.BIN", "ABCDEFGH.BIN", true} /* DOS cuts a long field */,
        {"\x82*.*", "\x90T\x90.TXT", true} /* é matches É */,
    };
    for (const Case& c : cases) EXPECT_EQ(dd::mask_matches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(DosDrives, KindByFileSystem) {
    struct Case {
        // At 64 bits the type holds values such as FF534D42h as positive numbers, with no sign
        // extension to upset the comparison.
        uint64_t type;
        uint8_t kind;
    };
    const Case cases[] = {
        {0x9660, 7},     {0x15013346, 7},  // ISO 9660, UDF
        {0x6969, 8},     {0xFF534D42, 8}, {0xFE534D42, 8}, {0x517B, 8}, {0x01021994, 8},  // NFS, CIFS, SMB2, SMB, tmpfs
        {0xEF53, 6},     {0x58465342, 6}, {0x9123683E, 6},  // ext4, XFS, Btrfs
    };
    for (const Case& c : cases) EXPECT_EQ(dd::kind_for_filesystem(c.type), c.kind) << std::hex << c.type;
}

// What could steer a terminal is shown, the rest of a name stays as it is.
TEST(DosNames, AMessageShowsControlCharactersAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"C:\\ROMS\\GAME.BIN", "C:\\ROMS\\GAME.BIN"},
        {"\x1b]52;c;aGk=\x07", "\\x1B]52;c;aGk=\\x07"},
        {"two\r\nlines\ttab", "two\\x0D\\x0Alines\\x09tab"},
        {std::string("nul\0", 4) + "del\x7f", "nul\\x00del\\x7F"},
        {"csi \xC2\x9B" "2J, nel \xC2\x85", "csi \\xC2\\x9B2J, nel \\xC2\\x85"},  // U+009B, U+0085
        {"caf\xC3\xA9 \xC2\xA0 \xE2\x94\x80", "caf\xC3\xA9 \xC2\xA0 \xE2\x94\x80"},  // é, no-break space, ─
        {"cut \xC2", "cut \xC2"},
        // Raw C1 bytes, which an 8-bit terminal takes as controls (9Bh starts a sequence).
        {"raw \x9B" "2J \x85 \x80\x9F", "raw \\x9B2J \\x85 \\x80\\x9F"},
        {"after a lead byte \xE2\x9B", "after a lead byte \xE2\\x9B"},
        // Continuation bytes of whole characters stay: U+011B and U+0101.
        {"\xC4\x9B \xC4\x81", "\xC4\x9B \xC4\x81"},
        {"latin-1 caf\xE9", "latin-1 caf\xE9"},
        // Marks that reorder or hide what follows: "\u202Enib.exe" would show as "exe.bin".
        {"\xE2\x80\xAE" "nib.exe", "\\xE2\\x80\\xAEnib.exe"},  // U+202E
        {"a\xE2\x80\x8B" "b\xE2\x80\x8F" "c", "a\\xE2\\x80\\x8Bb\\xE2\\x80\\x8Fc"},  // U+200B, U+200F
        {"\xE2\x80\xAA" "d", "\\xE2\\x80\\xAAd"},  // U+202A
        {"\xE2\x81\xA6" "e\xE2\x81\xA9", "\\xE2\\x81\\xA6e\\xE2\\x81\\xA9"},  // U+2066, U+2069
        {"\xEF\xBB\xBF" "bom", "\\xEF\\xBB\\xBFbom"},  // U+FEFF
        {"\xD8\x9C" "f", "\\xD8\\x9Cf"},  // U+061C, the Arabic letter mark
        // Their neighbours are plain text: U+200A, U+2010, U+202F, U+2065, U+206A, U+FEFE, U+061B, U+061D.
        {"\xE2\x80\x8A \xE2\x80\x90 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA \xEF\xBB\xBE \xD8\x9B \xD8\x9D",
         "\xE2\x80\x8A \xE2\x80\x90 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA \xEF\xBB\xBE \xD8\x9B \xD8\x9D"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::dos::printable(c.text), c.shown) << c.shown;
}

// Sizes up to FFFFFFFFh pass unchanged and larger ones become FFFFFFFFh, so that result means
// "this size or more". The last value has 32 zero low bits, so plain truncation would report a
// huge file as empty.
TEST(DosSizes, SizesBeyondThirtyTwoBitsSaturate) {
    EXPECT_EQ(platform::dos::dword_saturated(0), 0u);
    EXPECT_EQ(platform::dos::dword_saturated(0xFFFFFFFEull), 0xFFFFFFFEu);
    EXPECT_EQ(platform::dos::dword_saturated(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(platform::dos::dword_saturated(0x100000000ull), 0xFFFFFFFFu) << "4 GB would wrap to 0";
    EXPECT_EQ(platform::dos::dword_saturated(0x1234500000000ull), 0xFFFFFFFFu);
}

}  // namespace
