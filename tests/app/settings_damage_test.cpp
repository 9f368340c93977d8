// A settings file without the layout is never lost: the save keeps it whole
// as TOLVANE.BAK, the closing screen says so once, and the fields it still
// tells are recovered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/settings_support.h"

namespace {

using app_test::Bytes;
using app_test::Text;
using settings_test::File_Of;
using settings_test::Now;
using settings_test::Stored;

// Every setting off its default, and the file Tolvane writes of them.
const Stored kEveryOff = {0, 4, 3, 1, 1, 0, 1, 1, "3A", "1000", "D:\\ROMS\\*.*", 1};
const Bytes kEveryOffFile = File_Of({0, 4, 3, 1, 1, 0, 1, 1}, "3A", "1000", "D:\\ROMS\\*.*", {1});

constexpr int kFields = 12;

// Which settings two readings disagree on, in the file's order (CommandLine last).
std::vector<bool> Differs(const Stored& a, const Stored& b) {
    return {a.col != b.col,     a.row != b.row,   a.lpt != b.lpt,         a.devos != b.devos,
            a.dbl != b.dbl,     a.fast != b.fast, a.read != b.read,       a.write != b.write,
            a.bank != b.bank,   a.address != b.address, a.path != b.path, a.command_line != b.command_line};
}

// The setting a byte of kEveryOffFile belongs to: a text's carriage return is its own.
int Field_At(int offset) {
    if (offset < 8) return offset;
    if (offset <= 10) return 8;   // "3A" and 0Dh
    if (offset <= 15) return 9;   // "1000" and 0Dh
    if (offset <= 27) return 10;  // the path and 0Dh
    return 11;
}

struct Damage {
    std::string name;
    Bytes file;
    int field;        // the setting the damaged byte belongs to
    int other_field;  // a byte put in between two settings damages either
};

std::vector<Damage> Every_Single_Byte_Damage() {
    std::vector<Damage> all;
    const int size = static_cast<int>(kEveryOffFile.size());
    for (int at = 0; at < size; ++at) {
        Bytes file = kEveryOffFile;
        file.erase(file.begin() + at);
        all.push_back({"byte " + std::to_string(at) + " deleted", file, Field_At(at), Field_At(at)});
    }
    for (int at = 0; at <= size; ++at) {
        Bytes file = kEveryOffFile;
        file.insert(file.begin() + at, 0x0D);
        all.push_back({"CR put in at " + std::to_string(at), file, Field_At(std::min(at, size - 1)),
                       Field_At(std::max(at - 1, 0))});
    }
    for (int at = 0; at < size; ++at) {
        for (int value = 0; value < 256; ++value) {
            if (value == kEveryOffFile[static_cast<size_t>(at)]) continue;
            Bytes file = kEveryOffFile;
            file[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
            all.push_back({"byte " + std::to_string(at) + " = " + std::to_string(value), file, Field_At(at),
                           Field_At(at)});
        }
    }
    return all;
}

class DamagedSettings : public app_test::Front {
protected:
    std::filesystem::path bak() const { return dir_ / "TOLVANE.BAK"; }

    // Loads `file`, saves, and gives back what the saved file loads as.
    Stored Load_And_Save(const Bytes& file) {
        std::filesystem::remove(bak());
        Settings_Reset_State();
        Write_File(cfg(), file);
        Load_Config();
        Save_Config();
        Settings_Reset_State();
        Load_Config();
        return Now();
    }
};

// Every deletion, every carriage return put in, every change of one byte.
// No setting but the damaged one is lost, or TOLVANE.BAK holds the file
// exactly as it was; a file that keeps the layout gets no TOLVANE.BAK.
TEST_F(DamagedSettings, EverySingleByteDamageLosesNothingButTheDamagedSetting) {
    int kept = 0, whole_without_it = 0;
    std::string needed_it;
    const std::vector<Damage> damages = Every_Single_Byte_Damage();
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        const Stored got = Load_And_Save(d.file);
        const std::vector<bool> lost = Differs(got, kEveryOff);
        bool others_lost = false;
        for (int f = 0; f < kFields; ++f) others_lost |= lost[f] && f != d.field && f != d.other_field;
        const bool has_bak = std::filesystem::exists(bak());
        if (has_bak) {
            ++kept;
            EXPECT_EQ(Read_File(bak()), d.file);
        }
        if (!others_lost) ++whole_without_it;
        if (others_lost) needed_it += " (" + d.name + ")";
        EXPECT_TRUE(!others_lost || has_bak) << testing::PrintToString(got);
    }
    // What it took, for the record: the cases, those kept, and those whose
    // other settings all came back without TOLVANE.BAK.
    RecordProperty("cases", static_cast<int>(damages.size()));
    RecordProperty("kept", kept);
    RecordProperty("recovered", whole_without_it);
    std::printf("%zu damaged files: %d kept as TOLVANE.BAK, %d with every other setting recovered; the others:%s\n",
                damages.size(), kept, whole_without_it, needed_it.c_str());
}

// The fields on either side of a lost or added carriage return are read back
// where they still stand; a field that more than one repair would give takes
// its default.
TEST_F(DamagedSettings, TheFieldsAroundAShiftedTextAreReadBack) {
    auto without = [](size_t at) {
        Bytes file = kEveryOffFile;
        file.erase(file.begin() + static_cast<long>(at));
        return file;
    };
    auto with_cr = [](size_t at) {
        Bytes file = kEveryOffFile;
        file.insert(file.begin() + static_cast<long>(at), 0x0D);
        return file;
    };
    auto but = [](auto change) {
        Stored s = kEveryOff;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        Bytes file;
        Stored want;
    };
    const Case cases[] = {
        {"no CR after Bank", without(10), kEveryOff},
        {"no CR after Address", without(15), kEveryOff},
        {"no CR after the path", without(27), kEveryOff},
        {"a CR in Bank", with_cr(9), kEveryOff},
        {"a CR in Address", with_cr(13), kEveryOff},
        {"a CR in the path", with_cr(20), kEveryOff},
        {"the last byte missing", without(28), but([](Stored& s) { s.command_line = 0; })},
        {"a byte more at the end", [] { Bytes f = kEveryOffFile; f.push_back(1); return f; }(), kEveryOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load_And_Save(c.file), c.want);
        EXPECT_EQ(Read_File(bak()), c.file);
    }
}

// The whole program: the closing screen says once, in its blank row 17, what
// became of the damaged file; a whole file, or the next run, says nothing.
TEST_F(DamagedSettings, TheClosingScreenSaysWhatBecameOfTheFile) {
    Bytes damaged = kEveryOffFile;
    damaged.erase(damaged.begin() + 10);  // no CR after Bank
    struct Case {
        const char* name;
        Bytes file;
        bool bak_taken;  // a directory holds the name TOLVANE.BAK
        std::string notice;
        Bytes cfg_after;
    };
    const Case cases[] = {
        {"damaged", damaged, false, "TOLVANE.CFG was damaged: it is kept whole as TOLVANE.BAK.", kEveryOffFile},
        {"damaged, TOLVANE.BAK taken", damaged, true,
         "TOLVANE.CFG is damaged and TOLVANE.BAK could not be made: it is left as it was.", damaged},
        {"whole", kEveryOffFile, false, "", kEveryOffFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Write_File(cfg(), c.file);
        if (c.bak_taken) std::filesystem::create_directory(bak());
        host().type("q").idle(2).call([&c] {
            EXPECT_EQ(Text(26, 14, 27), "*** Press a Key to Quit ***");
            // Centred, in yellow on black.
            const int indent = static_cast<int>(80 - c.notice.size()) / 2;
            const std::string centred = std::string(static_cast<size_t>(indent), ' ') + c.notice;
            EXPECT_EQ(Text(0, 17, 80), centred + std::string(80 - centred.size(), ' '));
            if (!c.notice.empty()) {
                EXPECT_EQ(app_test::Attr(indent, 17), 0x0E);
            }
        });
        host().type(" ");
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Read_File(cfg()), c.cfg_after);
        if (c.bak_taken) {
            EXPECT_TRUE(std::filesystem::is_directory(bak()));
        } else {
            EXPECT_EQ(std::filesystem::exists(bak()), !c.notice.empty());
            if (!c.notice.empty()) {
                EXPECT_EQ(Read_File(bak()), damaged);
            }
        }
    }
    // The next run finds a whole file: nothing to say, and TOLVANE.BAK stays.
    Restart();
    Write_File(cfg(), kEveryOffFile);
    Write_File(bak(), damaged);
    host().type("q").idle(2).call([] { EXPECT_EQ(Text(0, 17, 80), std::string(80, ' ')); });
    host().type(" ");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Read_File(bak()), damaged);
}

}  // namespace
