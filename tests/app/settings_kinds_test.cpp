// What holds the name TOLVANE.CFG when it is no plain file: a link is saved
// through, and keeps naming its file; a FIFO, a device, a directory or a link
// to nothing is left alone, and the closing screen and `tolvane settings` say so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/cli_support.h"
#include "app/settings.h"
#include "app/settings_support.h"

namespace {

namespace fs = std::filesystem;
using app_test::Bytes;
using app_test::Text;
using settings_test::File_Of;

const Bytes kOld = File_Of({0, 4, 2, 0, 0, 1, 0, 0}, "11", "2222", "C:\\*.*", {0});
const Bytes kNew = File_Of({0, 4, 3, 0, 0, 1, 0, 0}, "11", "2222", "C:\\*.*", {0});  // LPT3

class SettingsKinds : public app_test::Front {
protected:
    void SetUp() override {
        app_test::Front::SetUp();
        char pattern[] = "/tmp/tolvane-dotfiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        elsewhere_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(elsewhere_, ignored);
        app_test::Front::TearDown();
    }
    std::vector<std::string> Names_In(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path elsewhere_;
};

// The settings go to the file the link names, made whole beside it and
// renamed there; the link stays, and nothing else is left on either side.
TEST_F(SettingsKinds, ALinkedSettingsFileStaysLinked) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir, const fs::path& elsewhere)> link;  // makes it, gives the file
    };
    const Case cases[] = {
        {"to a file in another directory",
         [](const fs::path& dir, const fs::path& e) {
             fs::create_symlink(e / "tolvane.cfg", dir / "TOLVANE.CFG");
             return e / "tolvane.cfg";
         }},
        {"relative, into a folder beside it",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir / "dotfiles");
             fs::create_symlink("dotfiles/tolvane.cfg", dir / "TOLVANE.CFG");
             return dir / "dotfiles" / "tolvane.cfg";
         }},
        {"through a second link",
         [](const fs::path& dir, const fs::path& e) {
             fs::create_symlink(e / "tolvane.cfg", e / "current");
             fs::create_symlink(e / "current", dir / "TOLVANE.CFG");
             return e / "tolvane.cfg";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (const auto& entry : fs::directory_iterator(elsewhere_)) fs::remove_all(entry.path());
        const fs::path file = c.link(dir_, elsewhere_);
        Write_File(file, kOld);
        ::chmod(file.c_str(), 0640);
        const std::vector<std::string> beside_file = Names_In(file.parent_path());
        host().move(50, 21).press().release();  // LPT 2 to 3
        Then_Quit();
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(fs::is_symlink(cfg())) << "the link was replaced";
        EXPECT_EQ(Read_File(file), kNew);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640)) << "the file keeps its mode";
        EXPECT_EQ(Names_In(file.parent_path()), beside_file);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "TOLVANE.NEW")));
    }
}

// A linked file without the layout: its bytes are kept as a plain
// TOLVANE.BAK, and the file the link names takes the settings.
TEST_F(SettingsKinds, ADamagedLinkedFileIsKeptAndStaysLinked) {
    Bytes damaged = kOld;
    damaged.erase(damaged.begin() + 10);  // no CR after Bank
    fs::create_symlink(elsewhere_ / "tolvane.cfg", cfg());
    Write_File(elsewhere_ / "tolvane.cfg", damaged);
    Then_Quit();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(fs::is_symlink(cfg()));
    EXPECT_EQ(Read_File(elsewhere_ / "tolvane.cfg"), kOld) << "the settings recovered from it";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "TOLVANE.BAK")));
    EXPECT_EQ(Read_File(dir_ / "TOLVANE.BAK"), damaged);
    EXPECT_EQ(Settings_File_Notice(), std::string("TOLVANE.CFG was damaged: it is kept whole as TOLVANE.BAK."));
}

// Something that is no file has the name: it is left as it is, the save
// goes nowhere without blocking, and one line says so on the closing screen
// and in `tolvane settings`.
TEST_F(SettingsKinds, WhatIsNoFileIsLeftAloneAndSaidOnce) {
    struct Case {
        const char* kind;
        std::function<void(const fs::path& cfg)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"a character device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, fs::file_type::symlink},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink("nowhere/tolvane.cfg", p); },
         fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Restart();
        c.make(cfg());
        const std::string notice = std::string("TOLVANE.CFG is ") + c.kind + ", not a file: the settings were not saved.";
        host().move(50, 21).press().release();
        host().type("q").idle(2).call([&notice] {
            const int indent = static_cast<int>(80 - notice.size()) / 2;
            EXPECT_EQ(Text(indent, 17, static_cast<int>(notice.size())), notice);
        });
        host().type(" ");
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(fs::symlink_status(cfg()).type(), c.type) << "it was replaced";
        EXPECT_EQ(Names_In(dir_), std::vector<std::string>{"TOLVANE.CFG"});

        Restart();
        c.make(cfg());
        const app_test::CliOutcome o = app_test::Run_Cli({"settings"});
        EXPECT_EQ(o.status, 0);
        EXPECT_NE(o.out.find("\nTOLVANE.CFG is " + std::string(c.kind) +
                             ", not a file: the screen leaves it alone and saves no settings\n"),
                  std::string::npos)
            << o.out;
        // There is a TOLVANE.CFG, only no file: the first line does not say there is none.
        EXPECT_EQ(o.out.rfind("The defaults in ", 0), 0u) << o.out;
    }
}

}  // namespace
