// The host-name row's type of the file under the cursor: read once while the
// list gives the entry the same size and time, read again when either changes.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

#include "dialogs/known_images.h"
#include "dialogs/selector_fixture.h"
#include "platform/digest.h"
#include "support/rom_images.h"

namespace selector_test {
namespace {

using namespace rom_images;

void Write_Bytes(const fs::path& p, const Image& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// A new file put in the old one's place, as an assembler or a copy does,
// its time moved by `later` from the old one's.
void Replace(const fs::path& p, const Image& bytes, std::chrono::seconds later) {
    struct stat old {};
    ASSERT_EQ(::stat(p.c_str(), &old), 0);
    const fs::path next = p.string() + ".new";
    Write_Bytes(next, bytes);
    timespec times[2] = {old.st_atim, old.st_mtim};
    times[1].tv_sec += later.count();
    ASSERT_EQ(::utimensat(AT_FDCWD, next.c_str(), times, 0), 0);
    fs::rename(next, p);
}

// The row for a name, its label right-aligned.
std::string Row_Of(const std::string& name, const std::string& label) {
    return name + std::string(45 - name.size() - label.size(), ' ') + label;
}
std::string Row(const std::string& label) { return Row_Of("Star Drift (USA).a78", label); }

TEST_F(SelectorTest, TheTypeIsReadOncePerEntryWhileItsSizeAndTimeStand) {
    // The same size as the first image: a 7800 image without its header.
    const Image same_size = Filler(32 * K + 128);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool read_again;  // the list read again: the Disk C button, then back to the list
        std::string row;
    };
    const Case cases[] = {
        {"rewritten in place, the list kept: an entry seen is not read again",
         [&](const fs::path& p) { Write_Bytes(p, same_size); }, false, Row("32K 7832")},
        {"replaced by a file of the same size and another time",
         [&](const fs::path& p) { Replace(p, same_size, std::chrono::seconds(5)); }, true,
         Row("32K 264K")},
        {"replaced by a file of another size and the same time",
         [&](const fs::path& p) { Replace(p, Filler(10 * K), std::chrono::seconds(0)); }, true,
         Row("10K 26P2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path image = root_ / "c" / "Star Drift (USA).a78";
        Write_Bytes(image, WithA78Header(Filler(32 * K), {}));
        Make_File("ZZ.BIN", 3);
        std::vector<std::string> rows;
        const auto look = [&] { rows.push_back(Trimmed(Text(X + 3, Y + 16, 45))); };
        script().key(keys::Tab).idle(1);  // onto the list, at the image
        Then(look);
        Then([&] { c.change(image); });
        if (c.read_again) {
            script().type("c").idle(1);
            for (int i = 0; i < 6; ++i) script().key(keys::Tab).idle(1);  // Disk C to the list
        } else {
            script().key(keys::Down).idle(1).key(keys::Up).idle(1);
        }
        Then(look);
        script().key(keys::Esc).idle(1);
        Open();
        EXPECT_EQ(rows, (std::vector<std::string>{Row("32K 7832"), c.row}));
        fs::remove(image);
    }
}

// While the user does nothing, the entries a key would show next are read as
// the row reads them: rewritten after that, they still show what was read,
// as an entry seen does. Once read, the dialog sleeps until input again.
TEST_F(SelectorTest, TheEntriesAKeyShowsNextAreReadWhileTheUserWaits) {
    constexpr int kImages = 12;
    const auto name = [](int i) { return "IMG" + std::to_string(10 + i) + ".A78"; };
    for (int i = 0; i < kImages; ++i) Write_Bytes(root_ / "c" / name(i), WithA78Header(Filler(32 * K), {}));
    std::vector<std::string> rows;
    long polls = 0;
    int input_sleeps = 0;
    script().key(keys::Tab).idle(1);  // onto the list, at the first image
    script().idle(3 * kImages).call([&] {
        for (int i = 1; i < kImages; ++i) Write_Bytes(root_ / "c" / name(i), Filler(32 * K + 128));
        polls = script().polls();
        input_sleeps = script().input_sleeps();
    });
    script().idle(2 * 140).call([&] {
        polls = script().polls() - polls;
        input_sleeps = script().input_sleeps() - input_sleeps;
    });
    for (int i = 1; i < kImages; ++i) {
        script().key(keys::Down).idle(1);
        Then([&] { rows.push_back(Trimmed(Text(X + 3, Y + 16, 45))); });
    }
    script().key(keys::Esc).idle(1);
    Open();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kImages - 1));
    for (int i = 1; i < kImages; ++i) {
        EXPECT_EQ(rows[i - 1], name(i) + std::string(45 - name(i).size() - 8, ' ') + "32K 7832") << "read ahead";
    }
    EXPECT_LE(polls, 3) << "nothing left to read: no polls while idle";
    EXPECT_EQ(input_sleeps, 1);
}

// Where the reference's database knows an image and its host name says less,
// the row shows the name the database gives it, in the PC's characters.
TEST_F(SelectorTest, TheRowNamesAKnownImageWhereItsOwnNameSaysLess) {
    const Image combat = Filler(2 * K, 77);
    platform::Digest digest;
    digest.add(combat.data(), combat.size());
    Known_Images_Take(("Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_Type\n" + digest.md5_hex() +
                       "|Combat (1977) (Atari) \xC3\xA9|Atari|AUTO\n").c_str(),
                      "");
    struct Case {
        const char* name;
        std::string row;
    };
    const Case cases[] = {
        {"COMBAT.BIN", Row_Of("Combat (1977) (Atari) \x82", "2K 262K")},
        {"combat_1977_atari_cx2601_final.bin", Row_Of("combat_1977_atari_cx2601_final.bin", "2K 262K")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(root_ / "c" / c.name, combat);
        Make_File("ZZ.BIN", 3);
        std::string row;
        script().key(keys::Tab).idle(1);
        Then([&] { row = Trimmed(Text(X + 3, Y + 16, 45)); });
        script().key(keys::Esc).idle(1);
        Open();
        EXPECT_EQ(row, c.row);
        fs::remove(root_ / "c" / c.name);
    }
}

}  // namespace
}  // namespace selector_test
