// The pictures in the README are the program's own: drawn again by
// tools/snapshot, they must equal the committed files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/e2e_views.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A picture with the version it shows left out: a new version is no new picture.
std::string Without_Version(const std::string& svg) {
    static const std::regex kVersion("(Version |Tolvane )[0-9]+(\\.[0-9]+)*");
    return std::regex_replace(svg, kVersion, "$1#");
}

TEST(Pictures, TheCommittedPicturesMatchTheProgram) {
    TempDir out{"pictures"};
    ASSERT_FALSE(out.path.empty());
    const std::string command = std::string("'") + TOLVANE_TOOLS_DIR + "/snapshot' '" + out.path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path docs = fs::path(TOLVANE_SOURCE_DIR) / "docs";
    const std::string readme = Read_File(fs::path(TOLVANE_SOURCE_DIR) / "README.md");
    for (const char* name : {"main.svg", "selector.svg", "transfer.svg"}) {
        SCOPED_TRACE(name);
        const std::string drawn = Read_File(out.path / name);
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(Without_Version(drawn) == Without_Version(Read_File(docs / name)))
            << "docs/" << name << " no longer shows the program: run build/tools/snapshot docs and commit it";
        EXPECT_NE(readme.find(std::string("(docs/") + name + ")"), std::string::npos) << "the README shows it";
    }
    // The transfer tool is the virtual cartridge, as in the demo workspace.
    EXPECT_NE(Read_File(docs / "transfer.svg").find(">Tolvane virtual cartridge: "), std::string::npos);
    // The prompt blinks: drawn in its lit phase, white on black, not on grey paper.
    const std::string transfer = Read_File(out.path / "transfer.svg");
    EXPECT_NE(transfer.find("fill=\"#FFFFFF\">*** Press a Key to Continue ***<"),
              std::string::npos);
    EXPECT_EQ(transfer.find("#555555"), std::string::npos);
}

}  // namespace
